#!/usr/bin/env bash
# Builds everything and runs every test, then builds the game and its backend as Release and Debug with
# warnings as errors, and runs the web build's tests in a real browser last; exits non-zero on any failure.
# usage: scripts/test.sh [-j N]   (jobs for the build and the tests; default $PIMOLY_JOBS, else the CPUs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${PIMOLY_JOBS:-$(nproc 2>/dev/null || echo 2)}
case "${1:-}" in
  -j) jobs=${2:?-j needs a number of jobs}; shift 2 ;;
  -j?*) jobs=${1#-j}; shift ;;
esac
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/check-format.sh"
python3 "$root/tools/check_layers.py" "$root"
bash "$root/scripts/build.sh" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

# What a packager compiles, at -O3 (Release) and -O0 (Debug), with warnings as errors: a warning only one of
# them gives fails here rather than in someone's package. Built, not tested; no tests, no benchmarks.
for type in Release Debug; do
  dir="$root/build-${type,,}"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DPIMOLY_WERROR=ON -DPIMOLY_BUILD_TESTS=OFF \
    -DPIMOLY_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir" -j "$jobs" --target pimoly pimoly-server pimoly-svg-to-png
done

# The web build, played in Debian's chromium as a phone would, against the server built above.
bash "$root/scripts/build-web.sh" -j "$jobs"
(cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node "$root/tests/web/browser_test.mjs" --server "$root/build/pimoly-server" --web "$root/build-web/web"
