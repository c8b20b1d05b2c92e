#!/usr/bin/env bash
# Configures and builds into build/.
# usage: scripts/build.sh [-j N] [--game] [CMAKE-ARGUMENTS...]
#   -j N    build with N jobs (default: $PIMOLY_JOBS, else the number of CPUs); for shared machines
#   --game  build only the game and its backend, not the tests and benchmarks
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${PIMOLY_JOBS:-$(nproc 2>/dev/null || echo 2)}
targets=()
cmake_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ $# -ge 2 ] || { echo "error: -j needs a number of jobs" >&2; exit 2; }; jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --game) targets=(--target pimoly pimoly-server); shift ;;
    *) cmake_args+=("$1"); shift ;;
  esac
done
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "error: the job count must be a positive number, not '$jobs'" >&2
  exit 2
fi
# Warnings are errors in our own builds (a packager's build leaves PIMOLY_WERROR off).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIMOLY_WERROR=ON "${cmake_args[@]}" >/dev/null
cmake --build build -j "$jobs" "${targets[@]}"
