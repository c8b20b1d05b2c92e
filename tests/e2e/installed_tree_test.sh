#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the tree elsewhere and plays a run from there: the
# game must find everything by its own location, and no path of the build machine may be left in the
# programs (debug info aside, which --strip drops as the .deb does).
# usage: installed_tree_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
shopt -s inherit_errexit

cmake=${1:?usage: installed_tree_test.sh CMAKE BUILD_DIR SOURCE_DIR}
build=${2:?}
source=${3:?}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pimoly-install-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

"$cmake" --install "$build" --prefix "$tmp/a" --strip >"$tmp/install.log" 2>&1 || {
    cat "$tmp/install.log"
    exit 1
}
# The backend's user unit starts the server where it was installed: systemd needs its absolute path.
unit=lib/systemd/user/pimoly-server.service
if [ -s "$tmp/a/$unit" ]; then
    grep -qxF "ExecStart=$tmp/a/bin/pimoly-server" "$tmp/a/$unit" ||
        fail "$unit does not start the installed server: $(cat "$tmp/a/$unit")"
    grep -qx "Restart=on-failure" "$tmp/a/$unit" || fail "$unit does not restart the server on a failure"
    if ! verified=$(systemd-analyze verify "$tmp/a/$unit" 2>&1) || [ -n "$verified" ]; then
        fail "systemd-analyze verify $unit: $verified"
    fi
else
    fail "$unit is not installed"
fi
mv "$tmp/a" "$tmp/b"
tree=$tmp/b

for file in bin/pimoly bin/pimoly-server share/applications/pimoly.desktop \
    share/icons/hicolor/256x256/apps/pimoly.png share/pimoly/assets/locale/locale.json \
    share/pimoly/assets/sound/lobby_bgm.wav share/pimoly/assets/atlas/atl_ui/index.txt \
    share/pimoly/content/ourgames.json share/pimoly/console.json; do
    [ -s "$tree/$file" ] || fail "$file is not installed"
done
[ ! -e "$tree/share/pimoly/assets/sound/.stamp" ] || fail "the build's stamp file is installed"
for demo in atlas/demo sound/demo_jump.wav sound/demo_music.wav; do
    [ ! -e "$tree/share/pimoly/assets/$demo" ] || fail "the tests' demo asset $demo is installed"
done
if find "$tree" -name '*_tests' -o -name '*_bench' -o -name 'pimoly_server_load' | grep -q .; then
    fail "tests or benchmarks are installed"
fi
# The index names the folder's files and nothing else.
expected=$(cd "$source/assets/atlas/atl_ui" && ls -1 | LC_ALL=C sort)
[ "$(cat "$tree/share/pimoly/assets/atlas/atl_ui/index.txt")" = "$expected" ] ||
    fail "atlas/atl_ui/index.txt does not list the folder's files"

# A sanitizer build carries its sources' names in the sanitizer's own records; only a plain build is
# checked for paths.
for program in pimoly pimoly-server; do
    [ "${PIMOLY_SANITIZED:-0}" = 1 ] && break
    for path in "$source" "$build"; do
        count=$(grep -c -a -F "$path" "$tree/bin/$program" || true)
        [ "$count" = 0 ] || fail "bin/$program holds $count strings of $path"
    done
done

printf 'seconds 6\nclick UIController/UI_Main/btn_start\nseconds 2\ndump\nquit\n' >"$tmp/script.txt"
# From an unrelated folder, with no hint of where the assets are.
if ! out=$(cd "$tmp" && env -u PIMOLY_ASSETS "$tree/bin/pimoly" --headless "$tmp/script.txt" \
    --data-dir "$tmp/data" --seed 3 2>&1); then
    fail "the moved game failed: $out"
fi
grep -q '"status":"Ingame"' <<<"$out" || fail "the moved game did not reach the run: $out"
grep -q '"music":"INGAME_1_BGM"' <<<"$out" || fail "the moved game has no run music: $out"

# The moved server finds its content and console definitions by its own location too.
"$tree/bin/pimoly-server" --help >"$tmp/server-help.txt" 2>&1 || true
grep -q -F "$tree/share/pimoly/content" "$tmp/server-help.txt" ||
    fail "the moved server does not default to its own content: $(cat "$tmp/server-help.txt")"
exit "$failed"
