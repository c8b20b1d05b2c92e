#!/usr/bin/env bash
# Prints a Markdown table of the clips in SOUND_DIR: name, kind, length, RMS and peak level, measured
# with sox. The kinds come from the kinds.txt that synth_sounds.sh writes; a folder without one lists
# every WAV file with the kind "-".
set -euo pipefail
shopt -s inherit_errexit

dir=${1:?usage: sound_levels.sh SOUND_DIR}
kinds() {
    if [[ -f $dir/kinds.txt ]]; then
        cat "$dir/kinds.txt"
    else
        local file
        for file in "$dir"/*.wav; do echo "$(basename "$file" .wav) -"; done
    fi
}

echo "| Clip | Kind | Length (s) | RMS (dB) | Peak (dB) |"
echo "|---|---|---:|---:|---:|"
while read -r name kind; do
    file="$dir/$name.wav"
    [[ -f $file ]] || { echo "$file: no such file" >&2 && exit 1; }
    seconds=$(soxi -D "$file")
    sox "$file" -n stats 2>&1 | awk -v n="$name" -v k="$kind" -v s="$seconds" '
        /^RMS lev dB/ { r = $4 } /^Pk lev dB/ { p = $4 }
        END { printf "| %s | %s | %.3f | %.1f | %.1f |\n", n, k, s, r, p }'
done < <(kinds)
