#!/usr/bin/env bash
# A real window session, recorded with --record on a private Xvfb and played by xdotool (clicks, the
# space key and a focus change through the X server, then a quit), replays headless to a final dump that is the window's byte
# for byte. The session starts from a save with progress in it, and the replay from an empty folder.
# Usage: record_replay_test.sh PIMOLY_EXECUTABLE
set -euo pipefail
game="$1"
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is missing (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb takes a free display number itself and writes it to fd 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "error: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER

# No backend: a loopback port nothing listens on, so neither run reaches another process's server.
port=""
for p in $(shuf -i 20000-60000 -n 100); do
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port="$p"; break; fi
done
[ -n "$port" ] || { echo "error: no closed loopback port found" >&2; exit 1; }
server="https://127.0.0.1:$port"

# Progress to start from: a headless run that plays and quits, which saves.
mkdir -p "$work/player" "$work/replay"
printf 'seconds 5\nclick UIController/UI_Main/btn_start\nautopilot on\nseconds 15\nquit\n' |
  "$game" --headless - --seed 11 --data-dir "$work/player" --server "$server" >/dev/null
[ -s "$work/player/savedGames_En.gd" ] || { echo "error: the first run left no save" >&2; exit 1; }

"$game" --record "$work/session.txt" --final-dump "$work/window.json" --data-dir "$work/player" \
  --server "$server" >"$work/window.log" 2>&1 &
game_pid=$!
window="$(timeout 60 xdotool search --sync --onlyvisible --name '^Pimoly$' | head -n 1)"
[ -n "$window" ] || { echo "error: no game window" >&2; cat "$work/window.log" >&2; exit 1; }
sleep 5  # the logo, then the main menu
xdotool mousemove --window "$window" 568 360 click 1
sleep 0.5
for _ in 1 2 3 4 5 6; do
  xdotool key space
  sleep 0.4
  xdotool mousemove --window "$window" 700 300 click 1
  sleep 0.4
done
# Focus away to the root window and back: the game pauses (and saves) as when sent to the background.
root_window="$(xdotool search --maxdepth 0 --name '' | head -n 1)"
xdotool windowfocus "$root_window"
sleep 0.5
xdotool windowfocus "$window"
sleep 1
kill -TERM "$game_pid"  # SDL makes the signal a quit event: the window's own quit path
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || { echo "error: the window exited with $status:" >&2; cat "$work/window.log" >&2; exit 1; }

script="$work/session.txt"
grep -q '^seed ' "$script" && grep -q '^clock ' "$script" && grep -q '^size ' "$script" ||
  { echo "error: the recording's head is missing a line:" >&2; head -n 8 "$script" >&2; exit 1; }
grep -q '^datafile savedGames_En.gd [0-9a-f]' "$script" ||
  { echo "error: the recording does not carry the save it started from" >&2; exit 1; }
presses=$(grep -c '^press ' "$script" || true)
keys=$(grep -c '^keydown space' "$script" || true)
frames=$(grep -c '^frame ' "$script" || true)
echo "recorded $frames frames, $presses presses, $keys space keys"
[ "$presses" -ge 3 ] && [ "$keys" -ge 3 ] && [ "$frames" -ge 300 ] ||
  { echo "error: the recording missed the session's input" >&2; exit 1; }
grep -q '^focus lost' "$script" && grep -q '^focus gained' "$script" ||
  { echo "error: the recording missed the focus changes" >&2; exit 1; }
[ "$(tail -n 1 "$script")" = "quit" ] || { echo "error: the recording does not end with its quit" >&2; exit 1; }

"$game" --headless "$script" --data-dir "$work/replay" --final-dump "$work/replay.json" --server "$server" \
  >"$work/replay.log" 2>&1 || { echo "error: the replay failed:" >&2; cat "$work/replay.log" >&2; exit 1; }

if ! cmp -s "$work/window.json" "$work/replay.json"; then
  echo "error: the replay's final dump differs from the window's" >&2
  diff <(tr ',' '\n' <"$work/window.json") <(tr ',' '\n' <"$work/replay.json") >&2 || true
  exit 1
fi
echo "the replay's final dump is the window's, byte for byte: $(head -c 160 "$work/window.json")..."
