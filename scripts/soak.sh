#!/usr/bin/env bash
# Soak run: the headless game for MINUTES of wall time with the autopilot plus random clicks, keys, pointer
# presses and clock jumps; RSS sampled every 30 s, every dump checked, a table and a verdict at the end.
#
#   scripts/soak.sh [MINUTES] [--seed N] [--bound-mb MB] [--warmup MIN] [--keep] [-- GAME OPTIONS...]
#
# Fails (status 1) on a crash, a bad dump, a save that does not load again, a start button that was pressed
# 200 times without starting a run, or RSS that grows by more than
# the bound (3 MB by default) from the warm-up mark (3 minutes) to the end. BUILD_DIR (default build)
# picks the build; the game is built first when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
minutes=10
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then minutes=$1; shift; fi
if [ ! -x "$build/pimoly" ]; then
    bash "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIMOLY_WERROR=ON >/dev/null
    cmake --build "$build" -j "$(nproc)" --target pimoly
fi
exec python3 "$root/scripts/soak.py" "$minutes" --exe "$build/pimoly" "$@"
