#!/usr/bin/env bash
# Synthesises the game's sound clips into OUTDIR as 16-bit 44.1 kHz mono WAV files.
# sox runs with -R (repeatable) so every run writes byte-identical files.
# Add a sound with one `effect` or `music` line at the bottom.
set -euo pipefail
shopt -s inherit_errexit

out=${1:?usage: synth_sounds.sh OUTDIR}
rate=44100
attack=220 # samples (5 ms): a ramp this short still starts every sound without a click

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# sox reading nothing and writing FILE in the house format; effects follow.
generate() {
    local file=$1
    shift
    sox -R -r "$rate" -c 1 -n -b 16 -e signed-integer "$file" "$@"
}

# effect NAME SECONDS 'SYNTH ARGS' ['MORE EFFECTS']
# synth writes at full scale; the headroom keeps filters from clipping before the final normalise.
# The release fades out the last 40% so the tail never ends on a step.
effect() {
    local name=$1 seconds=$2 tone=$3 extra=${4:-}
    local samples
    samples=$(awk -v s="$seconds" -v r="$rate" 'BEGIN { printf "%d", s * r + 0.5 }')
    # shellcheck disable=SC2086 # the tone and the effects are word lists
    generate "$out/$name.wav" synth "${samples}s" $tone gain -6 $extra \
        fade h "${attack}s" "${samples}s" "$((samples * 4 / 10))s" gain -n -3
}

# One note of a music part, cached: loops reuse the same few notes many times.
note() {
    local voice=$1 pitch=$2 samples=$3
    local file="$work/$voice-$pitch-$samples.wav"
    if [[ ! -f $file ]]; then
        if [[ $pitch == - ]]; then
            generate "$file" trim 0 "${samples}s"
        else
            case $voice in
                # Bright plucked lead: 25% pulse (shifted to centre it on zero), decaying over most of the note.
                lead) generate "$file" synth "${samples}s" square "$pitch" 0 0 25 gain -6 dcshift 0.25 lowpass 5000 \
                    fade h "${attack}s" "${samples}s" "$((samples * 7 / 10))s" vol 0.45 ;;
                # Round bass that holds its note and lets go just before the next.
                bass) generate "$file" synth "${samples}s" triangle "$pitch" \
                    fade h "${attack}s" "${samples}s" "$((samples / 3))s" vol 0.8 ;;
                *) echo "unknown voice $voice" >&2 && exit 1 ;;
            esac
        fi
    fi
    echo "$file"
}

# Renders a part (tokens PITCH[*STEPS], '-' rests) to FILE; prints its length in steps.
part() {
    local voice=$1 tokens=$2 step=$3 file=$4
    local files=() steps=0 token pitch count
    for token in $tokens; do
        pitch=${token%%\**}
        count=1
        [[ $token == *\** ]] && count=${token#*\*}
        files+=("$(note "$voice" "$pitch" $((count * step)))")
        steps=$((steps + count))
    done
    sox -R "${files[@]}" "$file"
    echo "$steps"
}

# music NAME BPM 'LEAD' 'BASS'
# Steps are eighth notes. Every note starts and ends at silence and the parts span the same whole
# number of beats, so the file loops on the beat without a click.
music() {
    local name=$1 bpm=$2 lead=$3 bass=$4
    if ((rate * 30 % bpm != 0)); then
        echo "$name: $bpm BPM does not give whole-sample steps" >&2 && exit 1
    fi
    local step=$((rate * 30 / bpm)) lead_steps bass_steps
    lead_steps=$(part lead "$lead" "$step" "$work/$name-lead.wav")
    bass_steps=$(part bass "$bass" "$step" "$work/$name-bass.wav")
    if ((lead_steps != bass_steps || lead_steps % 2 != 0)); then
        echo "$name: lead has $lead_steps steps, bass $bass_steps; need equal whole beats" >&2 && exit 1
    fi
    sox -R -m "$work/$name-lead.wav" "$work/$name-bass.wav" -b 16 "$out/$name.wav" gain -n -6
}

effect demo_jump 0.25 "square 330/990" "lowpass 7000"

# C G Am F, twice; the last bar walks down to lead back into the first.
music demo_music 120 \
    "E5 G5 C6*2 G5 E5 G5*2   D5 G5 B5*2 A5 G5 D5*2   C5 E5 A5*2 G5 E5 C5*2   A4 C5 F5*2 E5 D5 C5*2
     E5*2 G5*2 C6 D6 E6*2    D6 C6 B5 A5 G5*2 B5*2   C6*2 A5*2 E5 G5 A5*2    A5 G5 F5 E5 D5*2 -*2" \
    "C3 C4 C3 C4 C3 C4 G2 C3 G2 G3 G2 G3 G2 G3 D3 G2 A2 A3 A2 A3 A2 A3 E3 A2 F2 F3 F2 F3 F2 F3 C3 F2
     C3 C4 C3 C4 C3 C4 G2 C3 G2 G3 G2 G3 G2 G3 D3 G2 A2 A3 A2 A3 A2 A3 E3 A2 F2 F3 F2 F3 G2 G3 G2 -"
