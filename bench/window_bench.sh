#!/usr/bin/env bash
# The game in a real window against a minimal SDL2 program of ours drawing what a frame of a run draws
# (bench/reference_sprites.cpp; once at their own size, once scaled): CPU per frame, frame rate, first frame after exec and peak RSS, for each
# renderer asked for. Runs on a private Xvfb server; rounds alternate game and reference, medians shown.
#
#   bench/window_bench.sh [--build DIR] [--rounds N] [--frames N] [--size WxH] [--renderers "software auto"]
#
# Needs Xvfb and GNU time: scripts/install-deps.sh --window-bench installs them (this script calls it when
# they are missing).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$root/build"
rounds=3
frames=600
size=1280x720
renderers="software auto"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --renderers) renderers="$2"; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--rounds N] [--frames N] [--size WxH] [--renderers \"software auto\"]" >&2
       exit 2 ;;
  esac
done
if ! command -v Xvfb >/dev/null 2>&1 || [ ! -x /usr/bin/time ]; then
  "$root/scripts/install-deps.sh" --window-bench
fi
game="$build/pimoly"
reference="$build/pimoly_reference_sprites"
for exe in "$game" "$reference"; do
  [ -x "$exe" ] || { echo "error: $exe is missing; build first (scripts/build.sh)" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A free display from :90 up (other X servers on this machine keep the low numbers); a lost race for a
# number shows as an Xvfb that exits at once, and the next number is tried.
for n in $(seq 90 199); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    export DISPLAY=":$n"
    break
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "error: no Xvfb could start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
# The same sound path on every machine (SDL still mixes on its audio thread), and no backend to reach.
export SDL_AUDIODRIVER=dummy
unset SDL_RENDER_DRIVER
limit=$((frames / 60 * 3 + 60))

# stats FILE KEY: a value from the program's own "stats:" line.
stat_of() { grep -o "^stats: .*" "$1" | tail -n1 | tr ' ' '\n' | sed -n "s/^$2=//p"; }
rss_of() { awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$1"; }

# run_one NAME FILE COMMAND...: one timed run; the figures to "$work/NAME.rows"
run_one() {
  local name=$1 file=$2
  shift 2
  /usr/bin/time -v "$@" >/dev/null 2>"$file" || { echo "error: $name failed:" >&2; tail -n 20 "$file" >&2; exit 1; }
  local mf mc mw ff
  mf=$(stat_of "$file" measured_frames); mc=$(stat_of "$file" measured_cpu_ms)
  mw=$(stat_of "$file" measured_wall_ms); ff=$(stat_of "$file" first_frame_ms)
  [ -n "$mf" ] && [ "$mf" -gt 0 ] || { echo "error: $name measured no frames:" >&2; tail -n 20 "$file" >&2; exit 1; }
  awk -v f="$mf" -v c="$mc" -v w="$mw" -v ff="$ff" -v rss="$(rss_of "$file")" \
    'BEGIN { printf "%.3f %.2f %s %s\n", c / f, f / (w / 1000), ff, rss }' >>"$work/$name.rows"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
col() { awk -v c="$2" '{ print $c }' "$1" | median; }

echo "window $size on Xvfb $DISPLAY, $rounds rounds of $frames frames each (the game: frames of an autopilot run)"
echo
echo "| Renderer | Program | CPU per frame | fps | First frame | Peak RSS |"
echo "|---|---|---|---|---|---|"
for mode in $renderers; do
  chosen=""
  # One data folder for the renderer's rounds, filled by a short start first, so every counted round is a
  # second start (the raster cache warm), as a player's usually is.
  data="$work/data-$mode"
  mkdir -p "$data"
  "$game" --renderer "$mode" --size "$size" --data-dir "$data" --server https://127.0.0.1:9 --autopilot \
    --frames 30 --quit-after "$limit" >/dev/null 2>&1
  for round in $(seq "$rounds"); do
    run_one "game-$mode" "$work/game.err" "$game" --renderer "$mode" --size "$size" --data-dir "$data" \
      --server https://127.0.0.1:9 --autopilot --frames "$frames" --quit-after "$limit"
    # The reference draws with what the game chose.
    chosen=$(sed -n 's/^renderer: \([a-z]*\).*/\1/p' "$work/game.err" | head -n1)
    [ "$chosen" = software ] || chosen=accelerated
    grep -m1 "^renderer:" "$work/game.err" >"$work/choice-$mode"
    run_one "ref-$mode" "$work/ref.err" "$reference" --renderer "$chosen" --size "$size" --frames "$frames"
    run_one "scaled-$mode" "$work/ref.err" "$reference" --renderer "$chosen" --size "$size" --frames "$frames" \
      --scaled
  done
  label="--renderer $mode"
  [ "$mode" = auto ] && label="auto: $chosen"
  read -r gc gf gs gm <<<"$(for c in 1 2 3 4; do col "$work/game-$mode.rows" "$c"; done | xargs)"
  printf '| %s | game | %.1f ms | %.1f | %.0f ms | %.0f MiB |\n' "$label" "$gc" "$gf" "$gs" "$gm"
  for ref in ref scaled; do
    read -r rc rf rs rm <<<"$(for c in 1 2 3 4; do col "$work/$ref-$mode.rows" "$c"; done | xargs)"
    name="reference"
    [ "$ref" = scaled ] && name="reference, sprites scaled 1.5x bilinear"
    printf '| | %s | %.1f ms | %.1f | %.0f ms | %.0f MiB |\n' "$name" "$rc" "$rf" "$rs" "$rm"
    awk -v n="$name" -v gc="$gc" -v rc="$rc" -v gf="$gf" -v rf="$rf" -v gs="$gs" -v rs="$rs" -v gm="$gm" -v rm="$rm" \
      'BEGIN { printf "| | game / %s | %.1fx | %.2fx | %.1fx | %.1fx |\n", n, gc / rc, gf / rf, gs / rs, gm / rm }'
  done
done
echo
for mode in $renderers; do echo "$mode: $(cat "$work/choice-$mode")"; done
