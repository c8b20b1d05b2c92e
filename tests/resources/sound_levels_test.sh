#!/usr/bin/env bash
# Checks the generated clips: every effect within 1.5 dB RMS of the effects' median (so any two are
# within 3 dB), no clip peaking at -0.5 dBFS or above, the house format, a kind for every clip, and
# loops that join and start without a click.
# usage: sound_levels_test.sh SOUND_LEVELS_SCRIPT SOUND_DIR
set -euo pipefail
shopt -s inherit_errexit

levels=${1:?usage: sound_levels_test.sh SOUND_LEVELS_SCRIPT SOUND_DIR}
dir=${2:?usage: sound_levels_test.sh SOUND_LEVELS_SCRIPT SOUND_DIR}
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

table=$(bash "$levels" "$dir")
echo "$table"
rows=$(echo "$table" | awk -F'|' 'NR > 2 { gsub(/ /, ""); print $2, $3, $5, $6 }')

# Effects: RMS around the median.
median=$(echo "$rows" | awk '$2 == "effect" { print $3 }' | sort -g | awk '
    { v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }') ||
    fail "no effects listed"
while read -r name kind rms peak; do
    if [[ $kind == effect ]] && awk -v r="$rms" -v m="$median" 'BEGIN { exit !(r - m > 1.5 || m - r > 1.5) }'; then
        fail "$name: RMS $rms dB, the effects' median $median dB"
    fi
    if awk -v p="$peak" 'BEGIN { exit !(p >= -0.5) }'; then
        fail "$name: peak $peak dBFS"
    fi
done <<<"$rows"

# Every clip in the house format and listed with its kind (a clip written past the levelling has none).
for file in "$dir"/*.wav; do
    name=$(basename "$file" .wav)
    grep -q "^$name " "$dir/kinds.txt" || fail "$name: not in kinds.txt"
    format="$(soxi -r "$file") $(soxi -c "$file") $(soxi -b "$file") $(soxi -e "$file")"
    [[ $format == "44100 1 16 Signed Integer PCM" ]] || fail "$name: $format"
done

# Loops: the step from the last sample back to the first is no bigger than the signal's own steps
# around the join, and the first sample is silent, so that starting a track does not click either.
samples() { sox "$1" -t dat - trim "$2" ${3:+"$3"} | awk 'NR > 2 { print $2 }'; }
while read -r name kind _; do
    [[ $kind == loop || $kind == music ]] || continue
    file="$dir/$name.wav"
    { samples "$file" -64s; samples "$file" 0 64s; } | awk -v n="$name" '
        NR > 1 { d = $1 - prev; if (d < 0) d = -d; if (NR == 65) seam = d; else if (d > most) most = d }
        { prev = $1 }
        NR == 65 { start = $1 < 0 ? -$1 : $1 }
        END {
            if (seam > 2 * most + 0.001) { printf "%s: a step of %.4f at the loop point, at most %.4f around it\n", n, seam, most; exit 1 }
            if (start > 0.002) { printf "%s: starts at %.4f\n", n, start; exit 1 }
        }' ||
        fail "$name: clicks where it loops or starts"
done <<<"$rows"

exit "$failed"
