#!/usr/bin/env bash
# Shoots every screen and popup of the game with the real executable, headless, at 16:9, 4:3 and 21:9, in
# English and Japanese: tools/screens_tour.sh BUILD_DIR OUT_DIR
# Pictures are named LANG_WxH_NN_what.png. Every run uses a fixed seed, so the same build gives the same
# pictures.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR OUT_DIR" >&2
    exit 2
fi
GAME="$1/pimoly"
OUT="$2"
[ -x "$GAME" ] || { echo "no executable at $GAME" >&2; exit 2; }
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

SIZES="1136x640 960x720 1512x640"
LANGS="EN JA"
MENU=UIController/UI_Main
HUD=UIController/UI_Ingame
RESULT=UIController/UI_Result

# run NAME DATA_DIR SIZE LANG: runs $WORK/NAME.txt; the script's errors end the tour.
run() {
    "$GAME" --headless "$WORK/$1.txt" --seed 1 --size "$3" --lang "$4" --data-dir "$2" >"$WORK/$1.log" 2>&1 || {
        echo "script $1 ($3 $4) failed:" >&2
        cat "$WORK/$1.log" >&2
        exit 1
    }
}

# A played-in purse: four minutes of autopilot earn enough for the shield offer on the menu.
cat >"$WORK/prep.txt" <<EOF
seconds 6
click $MENU/btn_start
autopilot on
seconds 240
autopilot off
seconds 12
click $RESULT/btn_home
seconds 3
quit
EOF

for size in $SIZES; do
    w=${size%x*}
    h=${size#*x}
    # The pointer works in logical pixels, 640 high.
    cx=$((640 * w / h / 2))
    for lang in $LANGS; do
        p="$OUT/${lang}_${size}"

        # The splash, the logo, the menu and its popups, the shop and the loading indicator.
        rm -rf "$WORK/played"
        mkdir -p "$WORK/played"
        run prep "$WORK/played" "$size" "$lang"
        cat >"$WORK/menu.txt" <<EOF
screenshot ${p}_01_splash.png
frames 90
screenshot ${p}_02_logo.png
seconds 6
screenshot ${p}_03_menu.png
click $MENU/btn_setting
seconds 1
screenshot ${p}_04_settings.png
click $MENU/obj_popup/obj_popup_setting/btn_close
seconds 1
key back
frames 1
screenshot ${p}_05_quit_dialog.png
answer CANCEL
frames 2
click $MENU/obj_btn_shop
seconds 1.5
screenshot ${p}_06_shop_normal.png
drag $((cx + 140)) 330 $((cx - 140)) 330 0.4
seconds 1.5
screenshot ${p}_07_shop_not_owned.png
key back
seconds 2
# The indicator stands while the content request is in flight, from the frame after the press.
click $MENU/btn_gamelist
frames 1
screenshot ${p}_08_loading.png
EOF
        run menu "$WORK/played" "$size" "$lang"

        # The menu of a first start, without the shield offer, and a first run: the HUD, the pause and the continue offer, then the result of
        # the new record with its share popup; a second, shorter run ends in the game-over result.
        rm -rf "$WORK/fresh"
        mkdir -p "$WORK/fresh"
        cat >"$WORK/run.txt" <<EOF
seconds 6
screenshot ${p}_09_menu_first_start.png
click $MENU/btn_start
autopilot on
seconds 10
screenshot ${p}_10_hud.png
click $HUD/btn_pause
seconds 1
screenshot ${p}_11_pause.png
click $HUD/obj_Popup/popup_pause/btn_resume
seconds 1.5
autopilot off
seconds 2.5
screenshot ${p}_12_continue.png
seconds 4
seconds 3
screenshot ${p}_13_result_new_record.png
click $RESULT/btn_share
seconds 1
screenshot ${p}_14_share.png
click $RESULT/obj_popup_shareBtn/btn_close
seconds 1
click $RESULT/btn_restart
seconds 1.5
seconds 10
seconds 3
screenshot ${p}_15_result_game_over.png
EOF
        run run "$WORK/fresh" "$size" "$lang"

        # The daily bonus run of a first start: the start notice, Mirn jumping over the coin strips, the
        # last seconds with the warning panel, and the end notice.
        rm -rf "$WORK/bonus"
        mkdir -p "$WORK/bonus"
        cat >"$WORK/bonus.txt" <<EOF
seconds 6
click $MENU/obj_grp_bonus/grp_mirncontents/btn_dailybonus
frames 70
screenshot ${p}_16_bonus_start.png
seconds 1.5
tap
frames 10
tap
frames 14
screenshot ${p}_17_bonus_run.png
seconds 6.3
tap
frames 16
screenshot ${p}_18_bonus_warning.png
seconds 3
screenshot ${p}_19_bonus_end.png
EOF
        run bonus "$WORK/bonus" "$size" "$lang"
    done
done
ls "$OUT"
