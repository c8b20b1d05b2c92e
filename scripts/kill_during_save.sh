#!/usr/bin/env bash
# Kills the headless game (SIGKILL) at random moments around each save point (the result, quit, a purchase,
# the settings close) and checks that the save file afterwards is the old one or a whole new save, never
# torn; then that a damaged file is kept aside at start-up and survives the next save.
#
#   scripts/kill_during_save.sh [--rounds N] [--seed N] [result|quit|purchase|settings ...]
#
# 40 kills per save point by default. BUILD_DIR (default build) picks the build; built first when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
if [ ! -x "$build/pimoly" ]; then
    bash "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIMOLY_WERROR=ON >/dev/null
    cmake --build "$build" -j "$(nproc)" --target pimoly
fi
exec python3 "$root/scripts/kill_during_save.py" --exe "$build/pimoly" "$@"
