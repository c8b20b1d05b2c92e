#!/usr/bin/env bash
# The web build's benchmark: what a phone's browser pays for the game, measured in Debian's headless
# chromium held like a phone (bench/web_bench.mjs): the first visit's bytes over the wire, the time to
# a menu that takes a touch (first visit and service-worker visit), the main thread's CPU per frame of an
# autopilot run against a floor page of ours drawing 200 sprites and 4 labels (bench/web_floor/), and the
# game's WebAssembly memory. Prints a table of min, median and max over the rounds.
#
#   bench/web_bench.sh [-j N] [--rounds N] [--seconds S] [--run-seconds S] [--no-build]
#
#   -j N           build jobs (default $PIMOLY_JOBS, else the number of CPUs)
#   --rounds N     rounds, each a new browser with an empty profile (default 5)
#   --seconds S    seconds of frames counted for CPU per frame (default 10)
#   --run-seconds  seconds of autopilot run before the second memory reading (default 30)
#   --no-build     use build-web/web, build-web/bench and build/pimoly-server as they are
#
# Builds the web build (scripts/build-web.sh), pimoly-server and the floor page (em++ over the web
# libraries' prefix, into build-web/bench/), then serves a copy of both from a temporary folder with its
# own pimoly-server on a free port of 127.0.0.1, and stops it and removes the folder at the end.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
jobs=${PIMOLY_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=1
bench_args=()
usage() {
  echo "usage: $0 [-j N] [--rounds N] [--seconds S] [--run-seconds S] [--no-build]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
    -j?*) jobs=${1#-j}; shift ;;
    --rounds|--seconds|--run-seconds) [ $# -ge 2 ] || usage; bench_args+=("$1" "$2"); shift 2 ;;
    --no-build) build=0; shift ;;
    *) usage ;;
  esac
done
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "error: -j wants a positive number, not '$jobs'" >&2; exit 2; }
cd "$root"

floor_out="$root/build-web/bench"
if [ "$build" = 1 ]; then
  bash scripts/build-web.sh -j "$jobs"
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$jobs" --target pimoly-server >/dev/null

  # The floor page: SDL2 and SDL2_ttf from the same prefix as the game, linked as the game is (no
  # emscripten port, which would download), at the game's optimisation.
  prefix=$(bash scripts/web-deps.sh -j "$jobs" | tail -1)
  [ -d "$prefix/lib" ] || { echo "error: scripts/web-deps.sh gave no prefix" >&2; exit 1; }
  mkdir -p "$floor_out"
  # SDL's audio calls these helpers; from a file, since their names start with a dollar sign.
  printf '["$autoResumeAudioContext", "$dynCall"]\n' >"$floor_out/library-helpers.json"
  font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  [ -f "$font" ] || { echo "error: no $font (fonts-dejavu-core)" >&2; exit 1; }
  NODE_PATH=/usr/share/nodejs em++ -std=c++20 -O3 -DNDEBUG -Wall -Wextra -Werror -fexceptions \
    -I"$prefix/include/SDL2" bench/web_floor/reference_sprites.cpp -o "$floor_out/reference_sprites.js" \
    "$prefix/lib/libSDL2_ttf.a" "$prefix/lib/libfreetype.a" "$prefix/lib/libSDL2.a" \
    -sENVIRONMENT=web -sDYNAMIC_EXECUTION=0 -sALLOW_MEMORY_GROWTH=1 -sMAX_WEBGL_VERSION=2 \
    -sEXPORTED_FUNCTIONS=_main,_reference_frames \
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@$floor_out/library-helpers.json" \
    --preload-file "$font@/font.ttf"
  cp bench/web_floor/index.html bench/web_floor/floor.js "$floor_out/"
fi
server="$root/build/pimoly-server"
[ -x "$server" ] || { echo "error: no $server; run without --no-build" >&2; exit 1; }
for file in index.html floor.js reference_sprites.js reference_sprites.wasm reference_sprites.data; do
  [ -f "$floor_out/$file" ] || { echo "error: no $floor_out/$file; run without --no-build" >&2; exit 1; }
done
[ -x /usr/bin/chromium ] || [ -n "${PIMOLY_CHROMIUM:-}" ] || bash scripts/install-deps.sh --web
# The tests' packages; installed from their lock file only when nobody has yet.
[ -d tests/web/node_modules/puppeteer-core ] ||
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

work="$(mktemp -d /tmp/pimoly-web-bench.XXXXXX)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A copy of the game's files and the floor beside them, so one server and one origin serve both, and a
# rebuild of build-web/web by someone else cannot change the files under the benchmark. The copy is
# retried while such a rebuild has the folder away.
web="$work/web"
complete() {
  for file in index.html page.js sw.js pimoly.js pimoly.wasm pimoly.data; do [ -f "$web/$file" ] || return 1; done
}
for attempt in $(seq 30); do
  rm -rf "$web"
  if cp -r "$root/build-web/web" "$web" 2>/dev/null && complete; then break; fi
  [ "$attempt" -lt 30 ] || { echo "error: build-web/web stayed incomplete" >&2; exit 1; }
  echo "build-web/web is incomplete (being rebuilt?); trying again in 10 s" >&2
  sleep 10
done
mkdir -p "$web/floor"
cp "$floor_out"/{index.html,floor.js,reference_sprites.js,reference_sprites.wasm,reference_sprites.data} "$web/floor/"

bash scripts/make-certs.sh "$work/certs"
(cd "$work" && exec "$server" --address 127.0.0.1 --port 0 --web "$web" --cert "$work/certs/server.pem" \
  --key "$work/certs/server.key" --database "$work/server.db" --content "$root/content" \
  --console "$root/server/console.json" >"$work/server.log" 2>&1) &
server_pid=$!
origin=""
for _ in $(seq 200); do
  origin=$(sed -n 's/.*listening on \(https:\/\/127\.0\.0\.1:[0-9]*\).*/\1/p' "$work/server.log" | head -n1)
  [ -n "$origin" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$origin" ] || { echo "error: pimoly-server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }

# What curl gets for each file as the server sends it to a browser (gzip): the check on chromium's count.
# It also has the server compress each file once before the first visit is timed, as a running server
# would have.
(cd "$web" && find . -path ./floor -prune -o -type f -print | sed 's|^\./||' | sort) | while read -r name; do
  printf '%s %s\n' "$name" "$(curl -s --cacert "$work/certs/ca.pem" --compressed -o /dev/null \
    -w '%{size_download} %{size_header}' "$origin/play/$name")"
done >"$work/curl-sizes.txt"

node "$here/web_bench.mjs" --origin "$origin" --cert "$work/certs/server.pem" \
  --curl-sizes "$work/curl-sizes.txt" "${bench_args[@]}"
