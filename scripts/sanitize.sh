#!/usr/bin/env bash
# Builds the whole test suite twice with sanitizers and runs it, then says whether both runs were clean:
#   build-asan          GCC, AddressSanitizer (with leak checks) and UndefinedBehaviorSanitizer
#   build-clang-ubsan   clang, UndefinedBehaviorSanitizer including float-cast-overflow (a float or double
#                       converted to an integer that cannot hold it), which GCC does not check
# Every finding stops its test (no recovery), so a finding is a failed test with the report in its output.
#
#   scripts/sanitize.sh [asan|ubsan]...    (default both)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-4}
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(asan ubsan)
bash "$root/scripts/install-deps.sh" --sanitize || exit 1

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
summary=()
failed=0
for run in "${runs[@]}"; do
    case "$run" in
        asan)
            build="$root/build-asan"
            cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIMOLY_SANITIZE=ON \
                -DPIMOLY_WERROR=ON -DPIMOLY_BUILD_BENCH=OFF >/dev/null || exit 1
            ;;
        ubsan)
            build="$root/build-clang-ubsan"
            # The function check cannot place the coroutine frames' metadata under clang 14.
            flags="-fsanitize=float-cast-overflow,undefined -fno-sanitize=function -fno-sanitize-recover=all"
            flags+=" -fno-omit-frame-pointer"
            cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
                -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=undefined" \
                -DPIMOLY_WERROR=ON -DPIMOLY_BUILD_BENCH=OFF >/dev/null || exit 1
            ;;
        *) echo "unknown run $run (asan or ubsan)" >&2; exit 2 ;;
    esac
    echo "== $run: building in $build"
    if ! cmake --build "$build" -j "$jobs" >"$build/sanitize-build.log" 2>&1; then
        grep -E 'error|warning' "$build/sanitize-build.log" | head -20
        summary+=("$run: the build failed (log: $build/sanitize-build.log)")
        failed=1
        continue
    fi
    echo "== $run: testing"
    (cd "$build" && ctest --output-on-failure -j "$jobs" >"$build/sanitize-test.log" 2>&1)
    status=$?
    grep -E "tests passed|tests failed" "$build/sanitize-test.log"
    findings=$(grep -cE 'runtime error|ERROR: (Address|Leak)Sanitizer' "$build/sanitize-test.log")
    if [ $status -eq 0 ] && [ "$findings" -eq 0 ]; then
        summary+=("$run: clean")
    else
        failed=1
        summary+=("$run: NOT CLEAN, $findings sanitizer report(s) (log: $build/sanitize-test.log)")
        grep -E 'runtime error|SUMMARY: (Address|Leak|Undefined)' "$build/sanitize-test.log" | sort | uniq -c | head -20
    fi
done
echo "== sanitizers"
printf '%s\n' "${summary[@]}"
exit $failed
