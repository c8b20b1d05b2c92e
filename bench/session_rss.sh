#!/usr/bin/env bash
# Memory through a whole headless session, and the time to the logo's first frame.
#
#   bench/session_rss.sh [BUILD_DIR] [--size WxH] [--recording]
#
# A first run with the autopilot fills the purse; the measured run then goes through the menu, every
# popup of the menu, the shop, a run in each skin (buying it first), the Mirn mode (the autopilot reaches
# it in every run), the pause, continue, result and share popups, and the daily bonus run, with a
# screenshot at each so the software renderer's memory counts. Sounds go through SDL_mixer on the dummy
# device (--mixer), so decoded clips count too; --recording uses the headless recorder instead.
# Prints peak RSS (VmHWM), RSS at the end and the start-up time, in MB and ms.
set -euo pipefail

BUILD=build
SIZE=1136x640
AUDIO=--mixer
while [ $# -gt 0 ]; do
    case "$1" in
        --size) SIZE="$2"; shift 2 ;;
        --recording) AUDIO=""; shift ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) BUILD="$1"; shift ;;
    esac
done
GAME="$BUILD/pimoly"
[ -x "$GAME" ] || { echo "no executable at $GAME" >&2; exit 2; }
WORK="$(mktemp -d /tmp/session-rss.XXXXXX)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$WORK"' EXIT
mkdir -p "$WORK/data" "$WORK/shots"
W=${SIZE%x*}
H=${SIZE#*x}
CX=$((640 * W / H / 2))  # the centre of the logical screen, 640 px high
MENU=UIController/UI_Main
HUD=UIController/UI_Ingame
RESULT=UIController/UI_Result
SHOP=UIController/UI_Shop/Panel/grp_button
# Unreachable on purpose: the services' buttons end in their dialogs without waiting for a server.
SERVER=(--server https://127.0.0.1:9)

ARGS=(--seed 1 --size "$SIZE" --data-dir "$WORK/data" "${SERVER[@]}" $AUDIO)
game() {
    "$GAME" "${ARGS[@]}" "$@"
}

# The purse for three skins at 1500 coins each: a long autopilot run.
{
    echo "seconds 6"
    echo "click $MENU/btn_start"
    echo "autopilot on"
    echo "seconds 6600"  # about 500 coins in every 600 s
    echo "autopilot off"
    echo "seconds 15"
    echo "dump"
    echo "click $RESULT/btn_home"
    echo "seconds 3"
    echo "quit"
} >"$WORK/prep.txt"
game --headless "$WORK/prep.txt" >"$WORK/prep.log" 2>&1 || { cat "$WORK/prep.log" >&2; exit 1; }
coins=$(grep -o '"coins":[0-9][0-9]*' "$WORK/prep.log" | tail -1 | cut -d: -f2)
if [ "${coins:-0}" -lt 4500 ]; then
    echo "the prepared purse holds ${coins:-0} coins, fewer than three skins cost" >&2
    exit 1
fi

# Start-up: wall time from the start of the process to the first frame in the logo's status.
{
    for _ in $(seq 1 60); do
        echo "frames 1"
        echo "dump"
    done
    echo "quit"
} >"$WORK/startup.txt"
# The best of five starts, so a busy machine does not decide the figure.
startup_ms=""
for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    ms=$(game --headless "$WORK/startup.txt" 2>/dev/null | {
        seen=""
        while IFS= read -r line; do
            case "$line" in
                *'"status":"Logo"'*)
                    [ -n "$seen" ] || echo $((($(date +%s%N) - start) / 1000000))
                    seen=1
                    ;;
            esac
        done
    })
    if [ -n "$ms" ] && { [ -z "$startup_ms" ] || [ "$ms" -lt "$startup_ms" ]; }; then startup_ms=$ms; fi
done

run_in_skin() {  # $1: the shot's name
    cat <<EOF
click $MENU/btn_start
autopilot on
seconds 40
screenshot $WORK/shots/$1_run.png
click $HUD/btn_pause
seconds 1
screenshot $WORK/shots/$1_pause.png
click $HUD/obj_Popup/popup_pause/btn_resume
seconds 1.5
seconds 40
screenshot $WORK/shots/$1_run2.png
autopilot off
seconds 2.5
screenshot $WORK/shots/$1_continue.png
seconds 8
screenshot $WORK/shots/$1_result.png
click $RESULT/btn_share
seconds 1
screenshot $WORK/shots/$1_share.png
click $RESULT/obj_popup_shareBtn/btn_close
seconds 1
click $RESULT/btn_home
seconds 4
EOF
}

{
    echo "screenshot $WORK/shots/splash.png"
    echo "frames 90"
    echo "screenshot $WORK/shots/logo.png"
    echo "#phase logo"
    echo "seconds 6"
    echo "screenshot $WORK/shots/menu.png"
    echo "#phase menu"
    echo "click $MENU/btn_setting"
    echo "seconds 1"
    echo "screenshot $WORK/shots/settings.png"
    echo "click $MENU/obj_popup/obj_popup_setting/btn_close"
    echo "seconds 1"
    echo "key back"
    echo "frames 1"
    echo "screenshot $WORK/shots/quit_dialog.png"
    echo "answer CANCEL"
    echo "frames 2"
    echo "click $MENU/btn_gamelist"
    echo "seconds 2"
    echo "screenshot $WORK/shots/gamelist.png"
    echo "key back"
    echo "seconds 2"
    echo "#phase menu popups"
    run_in_skin normal
    echo "#phase run normal"
    for skin in dino fox tiger; do
        echo "click $MENU/obj_btn_shop"
        echo "seconds 1.5"
        # One skin's width to the left: the next skin after the one worn.
        echo "drag $((CX + 140)) 330 $((CX - 140)) 330 0.4"
        echo "seconds 1.5"
        echo "screenshot $WORK/shots/shop_$skin.png"
        echo "click $SHOP/btn_buy"
        echo "seconds 1"
        echo "click $SHOP/btn_play"
        echo "seconds 3"
        echo "#phase shop $skin"
        run_in_skin "$skin"
        echo "#phase run $skin"
    done
    echo "click $MENU/obj_grp_bonus/grp_mirncontents/btn_dailybonus"
    echo "frames 70"
    echo "screenshot $WORK/shots/bonus_start.png"
    echo "seconds 1.5"
    for _ in 1 2 3 4 5 6; do
        echo "tap"
        echo "seconds 0.8"
    done
    echo "screenshot $WORK/shots/bonus_run.png"
    echo "#phase daily bonus run"
    echo "seconds 10"
    echo "screenshot $WORK/shots/bonus_end.png"
    echo "seconds 4"
    echo "screenshot $WORK/shots/menu_after_bonus.png"
    echo "#phase end"
} >"$WORK/session.txt"

mkfifo "$WORK/in"
"$GAME" "${ARGS[@]}" --headless - <"$WORK/in" >"$WORK/session.log" 2>&1 &
pid=$!
exec 3>"$WORK/in"
# At each phase mark a dump goes in; once it is out, the phase is over and the RSS is read.
dumps=0
phases=""
while IFS= read -r line; do
    case "$line" in
        "#phase "*)
            echo "dump" >&3
            dumps=$((dumps + 1))
            until [ "$(grep -c '"frame"' "$WORK/session.log")" -ge "$dumps" ]; do
                kill -0 "$pid" 2>/dev/null || { cat "$WORK/session.log" >&2; exit 1; }
                sleep 0.05
            done
            phases+="$(printf '  %-22s %6.1f MB' "${line#\#phase }" \
                "$(echo "$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status") / 1024" | bc -l)")"$'\n'
            ;;
        *) echo "$line" >&3 ;;
    esac
done <"$WORK/session.txt"
hwm_kb=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
rss_kb=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
echo "quit" >&3
exec 3>&-
wait "$pid" || { cat "$WORK/session.log" >&2; exit 1; }
if grep -q 'not pressed\|error' "$WORK/session.log"; then
    echo "the session did not go as scripted:" >&2
    grep 'not pressed\|error' "$WORK/session.log" >&2
    exit 1
fi
skins=$(grep -o '"owned":\[[^]]*\]' "$WORK/session.log" | tail -1)
shots=$(ls "$WORK/shots" | wc -l)

echo "session ($SIZE, ${AUDIO:-recording}): $shots screenshots, $skins"
printf 'peak RSS (VmHWM)   %6.1f MB\n' "$(echo "$hwm_kb / 1024" | bc -l)"
printf 'RSS at the end     %6.1f MB\n' "$(echo "$rss_kb / 1024" | bc -l)"
echo "start-up to logo   ${startup_ms:-?} ms (best of 5)"
echo "RSS after each phase:"
printf '%s' "$phases"
