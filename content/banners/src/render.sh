#!/usr/bin/env bash
# Renders every banner source here into ../NAME.png at the banners' size (187 x 173).
# Usage: bash content/banners/src/render.sh [BUILD_DIR]   (the build that has pimoly-svg-to-png; default build)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
tool="${1:-$root/build}/pimoly-svg-to-png"
for source in "$here"/*.svg; do
  name="$(basename "$source" .svg)"
  "$tool" "$source" "$here/../$name.png" 187 173
done
