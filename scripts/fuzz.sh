#!/usr/bin/env bash
# Runs the fuzz targets with libFuzzer (clang, with ASan and UBSan) for SECONDS each over their corpora.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      targets: save locale gamelist animation script (default all)
#
# Builds in build-fuzz (installing clang when missing). New inputs that reach new code go to
# build-fuzz/fuzz-corpus/TARGET (the seeds in fuzz/corpus stay as they are); a crash, leak or timeout input
# is saved as fuzz/pending/TARGET/crash-... (or leak-, timeout-, oom-), where a maintainer sees it with
# `git status`; a target goes on fuzzing after a find, so one run can bring several. Once the fault is
# fixed, minimise the input (the command is printed) and move it to fuzz/crashes/TARGET, which the normal
# test run replays. Exits non-zero when a target found something.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(save locale gamelist animation script)

bash "$root/scripts/install-deps.sh" --fuzz
build="$root/build-fuzz"
jobs=${JOBS:-4}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DPIMOLY_FUZZ=ON -DPIMOLY_WERROR=ON -DPIMOLY_BUILD_TESTS=OFF -DPIMOLY_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/pimoly_fuzz_}"

found=0
for target in "${targets[@]}"; do
    exe="$build/fuzz/pimoly_fuzz_$target"
    corpus="$build/fuzz-corpus/$target"
    pending="$root/fuzz/pending/$target"
    mkdir -p "$corpus" "$pending"
    echo "== $target: ${seconds}s"
    log="$build/fuzz-$target.log"
    # The script target starts a whole game per input: slower, so a longer timeout per input.
    timeout_s=10
    [ "$target" = script ] && timeout_s=60
    # The targets' temporary folders: a worker that libFuzzer stops leaves its own behind.
    export TMPDIR="$build/tmp-$target"
    rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
    before=$(ls "$pending" | wc -l)
    set +e
    # One worker that is restarted after a find, so the run goes on for its whole time.
    (cd "$pending" && "$exe" "$corpus" "$root/fuzz/corpus/$target" "$root/fuzz/crashes/$target" \
        -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout="$timeout_s" -rss_limit_mb=4096 -max_len=65536 \
        -artifact_prefix="$pending/" >"$log" 2>&1)
    status=$?
    set -e
    rm -rf "$TMPDIR"
    grep -E '^#[0-9]+: cov: .*exec/s' "$log" | tail -1 || true
    new=$(( $(ls "$pending" | wc -l) - before ))
    if [ $status -ne 0 ] || [ $new -gt 0 ]; then
        found=1
        echo "$target: FOUND $new new input(s) in fuzz/pending/$target (status $status; log $log)"
        grep -E 'ERROR:|runtime error|fuzz check failed|what\(\)|^    #[0-9]+ .* in (engine|pimoly)::' "$log" \
            | sort | uniq -c | sort -rn | head -12
        echo "minimise one: $exe -minimize_crash=1 -runs=20000 -exact_artifact_path=INPUT.min INPUT"
    else
        echo "$target: clean"
    fi
done
exit $found
