#!/usr/bin/env bash
# Builds the web build, the game for a phone's browser, into build-web/web/: the page (src/platform/web/page),
# the game's pimoly.js, pimoly.wasm and pimoly.data (the packed assets), its icons, the web app manifest and
# the service worker that keeps the build for offline play. pimoly-server serves the folder at /play/.
# usage: scripts/build-web.sh [-j N]   (jobs; default $PIMOLY_JOBS, else the number of CPUs)
# The libraries are built once from Debian's sources by scripts/web-deps.sh, cached under build-web/deps.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${PIMOLY_JOBS:-$(nproc 2>/dev/null || echo 2)}
case "${1:-}" in
  -j) jobs=${2:?-j needs a number of jobs}; shift 2 ;;
  -j?*) jobs=${1#-j}; shift ;;
esac
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "error: the job count must be a positive number, not '$jobs'" >&2
  exit 2
fi
cd "$root"
bash scripts/install-deps.sh --web
prefix=$(bash scripts/web-deps.sh -j "$jobs" | tail -1)
[ -d "$prefix/lib" ] || { echo "error: scripts/web-deps.sh gave no prefix" >&2; exit 1; }
# nlohmann-json is headers only: Debian's copy, beside the libraries built for the page.
rm -rf "$prefix/include/nlohmann-json"
mkdir -p "$prefix/include/nlohmann-json"
cp -r /usr/include/nlohmann "$prefix/include/nlohmann-json/"

# Debian's emcc loads Debian's acorn for its JavaScript optimiser.
export NODE_PATH=/usr/share/nodejs
out="$root/build-web"
emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DPIMOLY_WERROR=ON -DPIMOLY_WEB_PREFIX="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" >/dev/null
cmake --build "$out/cmake" -j "$jobs" --target pimoly

# The icons are the game's own drawing, rasterised by the desktop's tool.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIMOLY_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target pimoly-svg-to-png >/dev/null

web="$out/web"
rm -rf "$web.new"
mkdir -p "$web.new/icons"
cp -r src/platform/web/page/. "$web.new/"
rm -f "$web.new/icon.svg"
cp "$out/cmake/pimoly.js" "$out/cmake/pimoly.wasm" "$out/cmake/pimoly.data" "$web.new/"
for size in 192 512; do
  build/pimoly-svg-to-png src/platform/web/page/icon.svg "$web.new/icons/icon-$size.png" "$size" "$size"
done
# The service worker keeps exactly this build: its files, and a cache name that changes with them.
python3 - "$web.new" <<'PY'
import hashlib, json, pathlib, sys
web = pathlib.Path(sys.argv[1])
files = sorted(p.relative_to(web).as_posix() for p in web.rglob("*") if p.is_file() and p.name != "sw.js")
digest = hashlib.sha256()
for name in files:
    digest.update(name.encode() + b"\0" + (web / name).read_bytes())
worker = web / "sw.js"
text = worker.read_text(encoding="utf-8")
if "@VERSION@" not in text or "@FILES@" not in text:
    sys.exit("build-web: sw.js has no @VERSION@ or @FILES@ to fill")
text = text.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
worker.write_text(text, encoding="utf-8")
PY
rm -rf "$web"
mv "$web.new" "$web"
echo "web build: $web ($(du -sh "$web" | cut -f1))"
