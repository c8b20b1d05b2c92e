#!/usr/bin/env bash
# What the game says when it cannot start: one line and a non-zero status, no library chatter.
# usage: startup_messages_test.sh PIMOLY
set -euo pipefail
shopt -s inherit_errexit

game=${1:?usage: startup_messages_test.sh PIMOLY}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pimoly-startup-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0

# expect NAME PATTERN COMMAND...: the command fails with exactly one line of output matching PATTERN.
expect() {
    local name=$1 pattern=$2 status=0
    shift 2
    out=$("$@" 2>&1 </dev/null) || status=$?
    if [ "$status" -eq 0 ] || [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] || ! grep -q -- "$pattern" <<<"$out"; then
        echo "FAIL: $name (status $status):"
        printf '%s\n' "$out"
        failed=1
    fi
}

mkdir -p "$tmp/empty" "$tmp/data"
printf 'quit\n' >"$tmp/quit.txt"
expect "a window without a display" "no display.*--headless" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --data-dir "$tmp/data"
expect "an --assets folder without assets" "no game assets in $tmp/empty" \
    "$game" --assets "$tmp/empty" --headless "$tmp/quit.txt" --data-dir "$tmp/data"
expect "PIMOLY_ASSETS without assets" "no game assets in $tmp/empty (from PIMOLY_ASSETS)" \
    env PIMOLY_ASSETS="$tmp/empty" "$game" --headless "$tmp/quit.txt" --data-dir "$tmp/data"
exit "$failed"
