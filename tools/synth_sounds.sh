#!/usr/bin/env bash
# shellcheck disable=SC2317 # most functions only run through spawn
# Synthesises the game's sound clips into OUTDIR as 16-bit 44.1 kHz mono WAV files, and lists each
# clip's kind (effect, loop, music or demo) in OUTDIR/kinds.txt.
# sox runs with -R (repeatable) so every run writes byte-identical files.
# Add a sound with one `effect`, `layers`, `jingle` or `song` line at the bottom.
set -euo pipefail
shopt -s inherit_errexit

out=${1:?usage: synth_sounds.sh OUTDIR}
rate=44100
attack=220 # samples (5 ms): a ramp this short still starts every sound without a click

# Loudness by kind, as RMS over the whole clip: every effect sounds as loud as every other, and the
# music and the looping effects sit below them so the effects stay clear over the music.
effect_rms=-14
music_rms=-17
ceiling=-1 # dBFS: no clip peaks above this, whatever its RMS asks for

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# sox reading nothing and writing FILE in the house format; effects follow.
generate() {
    local file=$1
    shift
    sox -R -r "$rate" -c 1 -n -b 16 -e signed-integer "$file" "$@"
}

# Intermediate mixes are float so that summing parts never clips before the levelling.
float=(-e floating-point -b 32)

samples_of() {
    awk -v s="$1" -v r="$rate" 'BEGIN { printf "%d", s * r + 0.5 }'
}

# Frequencies in Hz of a note name ("A4", "F#5", "Bb3") times each factor (default 1).
hz() {
    local n=$1
    shift
    awk -v n="$n" -v k="${*:-1}" 'BEGIN {
        semi = index("C D EF G A B", substr(n, 1, 1)) - 1
        rest = substr(n, 2)
        if (substr(rest, 1, 1) == "#") { semi++; rest = substr(rest, 2) }
        else if (substr(rest, 1, 1) == "b") { semi--; rest = substr(rest, 2) }
        f = 440 * 2 ^ ((12 * (rest + 1) + semi - 69) / 12)
        count = split(k, factor, " ")
        for (i = 1; i <= count; i++) printf "%s%.3f", (i > 1 ? " " : ""), f * factor[i]
    }'
}

# level IN NAME KIND: writes OUTDIR/NAME.wav from IN at its kind's RMS, lowered if its peak would pass
# the ceiling (the levels test then reports it).
level() {
    local in=$1 name=$2 kind=$3 target gain
    case $kind in
        effect | demo) target=$effect_rms ;;
        loop | music) target=$music_rms ;;
        *) echo "unknown kind $kind" >&2 && exit 1 ;;
    esac
    gain=$(sox "$in" -n stats 2>&1 | awk -v t="$target" -v c="$ceiling" -v n="$name" '
        /^RMS lev dB/ { r = $4 } /^Pk lev dB/ { p = $4 }
        END {
            g = t - r
            if (p + g > c) { g = c - p; printf "%s: peak-limited to %.1f dB RMS\n", n, r + g > "/dev/stderr" }
            printf "%.3f", g
        }')
    sox -R "$in" -b 16 -e signed-integer "$out/$name.wav" gain "$gain"
    echo "$name $kind" >>"$work/kinds"
}

# sound FILE SECONDS 'SYNTH ARGS' ['MORE EFFECTS' ['AFTER THE ENVELOPE']]
# Sweeps: this sox's exponential sweep (FROM/TO) only works upwards (downwards it gives no tone), so
# falling sweeps are linear (FROM:TO).
# synth writes at full scale; the headroom keeps filters from clipping before the final levelling.
# The release fades out the last 40% so the tail never ends on a step. Delays (pad) belong after the
# envelope, or the sound would start on a step after silence that took the fade-in.
sound() {
    local file=$1 seconds=$2 tone=$3 extra=${4:-} after=${5:-}
    local samples
    samples=$(samples_of "$seconds")
    # shellcheck disable=SC2086 # the tone and the effects are word lists
    generate "$file" synth "${samples}s" $tone gain -6 $extra \
        fade h "${attack}s" "${samples}s" "$((samples * 4 / 10))s" $after
}

# effect NAME SECONDS 'SYNTH ARGS' ['MORE EFFECTS']: one synthesised sound.
effect() {
    local kind=effect
    [[ $1 == demo_* ]] && kind=demo
    sound "$work/$1.wav" "$2" "$3" "${4:-}"
    level "$work/$1.wav" "$1" "$kind"
}

# decay SUSTAIN DB_PER_S SAMPLES: sets env to the effects that let a note fall from its attack to
# SUSTAIN percent of its level at about DB_PER_S, then hold there: one slow cycle of sox's exponential
# wave as an amplitude modulation over the whole note. It runs for every note, so it forks nothing; the
# truncated frequency keeps the cycle from ending before the note does.
decay() {
    local freq=$((rate * 1000000 / $3)) range=$(($2 * $3 * 1000 / rate / 2))
    printf -v freq '%d.%06d' $((freq / 1000000)) $((freq % 1000000))
    printf -v range '%d.%03d' $((range / 1000)) $((range % 1000))
    env=(synth "$3s" exp amod "$freq" "$1" 0 0 "$range")
}

# silence SAMPLES: a cached file of silence.
silence() {
    local file="$work/rest-$1.wav"
    if [[ ! -f $file ]]; then
        generate "$work/.$BASHPID-rest-$1.wav" trim 0 "$1s"
        mv -f "$work/.$BASHPID-rest-$1.wav" "$file"
    fi
    echo "$file"
}

# note VOICE PITCH SAMPLES NEXT: prints the files that make one note of a music part: the note, and the
# silence after it up to the end of the next note. A note sounds for SAMPLES and then rings on over at
# most the NEXT note's length (its voice's release), so consecutive notes overlap instead of gating to
# silence. A part's last note has NEXT 0 and releases within its own length.
# Notes are cached: loops reuse the same few many times. Jobs run in parallel, so a note is written
# aside and renamed into place.
note() {
    local voice=$1 pitch=$2 samples=$3 next=$4 cap sustain=100 fall=0 release len
    # Each voice's longest release in samples, and the level in percent it falls to after the attack
    # at so many dB a second.
    case $voice in
        lead) cap=13230 sustain=45 fall=30 ;; # 300 ms
        bass) cap=5292 sustain=75 fall=10 ;;  # 120 ms: longer and the chord changes blur
        saw) cap=11025 sustain=55 fall=20 ;;  # 250 ms
        bell) cap=22050 sustain=30 fall=12 ;; # 500 ms
        pluck) cap=17640 ;;                   # 400 ms; the string decays by itself
        sub) cap=13230 ;;                     # 300 ms
        drum) cap=0 ;;
        *) echo "unknown voice $voice" >&2 && exit 1 ;;
    esac
    if ((next == 0)); then
        release=0 # within the note
        len=$samples
    else
        release=$((next < cap ? next : cap))
        len=$((samples + release))
    fi
    if [[ $pitch == - ]]; then
        silence "$((samples + next))"
        return
    fi
    local file="$work/$voice-$pitch-$samples-$release.wav"
    if [[ ! -f $file ]]; then
        local tmp="$work/.$BASHPID-$voice-$pitch-$samples-$release.wav" hit fade_out
        fade_out=$((release > 0 ? release : samples * 4 / 10))
        # The envelope: attack, sustain to the note's end, release.
        local shape=(fade h "${attack}s" "${len}s" "${fade_out}s") env=()
        ((sustain < 100)) && decay "$sustain" "$fall" "$len"
        case $voice in
            # Bright plucked lead: 25% pulse (shifted to centre it on zero) that settles to a held tone.
            lead) generate "$tmp" synth "${len}s" square "$pitch" 0 0 25 gain -6 dcshift 0.25 lowpass 5000 \
                "${env[@]}" "${shape[@]}" vol 0.45 ;;
            # Round bass that holds its note.
            bass) generate "$tmp" synth "${len}s" triangle "$pitch" "${env[@]}" "${shape[@]}" vol 0.8 ;;
            # Reedy sawtooth lead for the harder tracks, a little softer after its attack.
            saw) generate "$tmp" synth "${len}s" sawtooth "$pitch" gain -6 lowpass 3000 lowpass 3000 \
                "${env[@]}" "${shape[@]}" vol 0.5 ;;
            # Bell: the fundamental with a half-strength octave and twelfth (each mix averages),
            # ringing on quietly after its strike.
            bell)
                local partials
                read -r -a partials <<<"$(hz "$pitch" 3 2 1)"
                generate "$tmp" synth "${len}s" sine "${partials[0]}" synth sine mix "${partials[1]}" \
                    synth sine mix "${partials[2]}" "${env[@]}" "${shape[@]}" vol 0.7
                ;;
            # Plucked string (harp, guitar); the string decays by itself.
            pluck) generate "$tmp" synth "${len}s" pluck "$pitch" gain -6 lowpass 5000 "${shape[@]}" vol 0.8 ;;
            # Soft sine bass under the light tracks.
            sub) generate "$tmp" synth "${len}s" sine "$pitch" fade h "$((attack * 4))s" "${len}s" "${fade_out}s" \
                vol 0.6 ;;
            # Drums: a short hit padded with silence to the note's length.
            drum)
                case $pitch in
                    K) hit=7056 ;; # 160 ms
                    S) hit=5292 ;; # 120 ms
                    H | h) hit=1984 ;; # 45 ms
                    *) echo "unknown drum $pitch" >&2 && exit 1 ;;
                esac
                ((hit > samples)) && hit=$samples
                local rest=$((samples - hit))
                case $pitch in
                    K) generate "$tmp" synth "${hit}s" sine 150:45 fade h "${attack}s" \
                        fade l 0 "${hit}s" "$((hit * 9 / 10))s" vol 0.9 pad 0 "${rest}s" ;;
                    S) generate "$tmp" synth "${hit}s" whitenoise synth sine mix 185 gain -6 highpass 300 \
                        lowpass 7000 fade h "${attack}s" fade l 0 "${hit}s" "$((hit - attack))s" vol 0.5 \
                        pad 0 "${rest}s" ;;
                    H) generate "$tmp" synth "${hit}s" whitenoise gain -6 highpass 7000 fade h "${attack}s" \
                        fade l 0 "${hit}s" "$((hit - attack))s" vol 0.3 pad 0 "${rest}s" ;;
                    h) generate "$tmp" synth "${hit}s" whitenoise gain -6 highpass 7000 fade h "${attack}s" \
                        fade l 0 "${hit}s" "$((hit - attack))s" vol 0.15 pad 0 "${rest}s" ;;
                esac
                ;;
        esac
        mv -f "$tmp" "$file"
    fi
    echo "$file"
    ((samples + next > len)) && silence "$((samples + next - len))"
    return 0
}

# part VOICE 'TOKENS' STEP FILE: renders a part (tokens PITCH[*STEPS], '-' rests) to FILE.a.wav and
# FILE.b.wav and prints its length in steps. Each note rings into the next, so the notes alternate
# between the two files: a note never overlaps the one after next. The last note ends within the part:
# a loop then joins silence to silence, and a track starts without a step however it is started.
part() {
    local voice=$1 tokens=$2 step=$3 file=$4
    local pitches=() lengths=() a=() b=() got=() token count i n next files
    for token in $tokens; do
        pitches+=("${token%%\**}")
        count=1
        [[ $token == *\** ]] && count=${token#*\*}
        lengths+=($((count * step)))
    done
    n=${#pitches[@]}
    b+=("$(note "$voice" - "${lengths[0]}" 0)")
    for ((i = 0; i < n; i++)); do
        next=0
        ((i + 1 < n)) && next=${lengths[i + 1]}
        files=$(note "$voice" "${pitches[i]}" "${lengths[i]}" "$next")
        mapfile -t got <<<"$files"
        if ((i % 2 == 0)); then a+=("${got[@]}"); else b+=("${got[@]}"); fi
    done
    sox -R "${a[@]}" "$file.a.wav"
    sox -R "${b[@]}" "$file.b.wav"
    local steps=0 length
    for length in "${lengths[@]}"; do steps=$((steps + length / step)); done
    echo "$steps"
}

# Samples per step (an eighth note) at BPM.
step_of() {
    if ((rate * 30 % $1 != 0)); then
        echo "$1 BPM does not give whole-sample steps" >&2 && exit 1
    fi
    echo $((rate * 30 / $1))
}

# mixdown NAME KIND INPUT...: the inputs sounding together, levelled as KIND.
mixdown() {
    local name=$1 kind=$2
    shift 2
    local mix="$work/$name.mix.wav"
    if (($# == 1)); then
        sox -R "$1" "${float[@]}" "$mix"
    else
        sox -R -m "$@" "${float[@]}" "$mix"
    fi
    level "$mix" "$name" "$kind"
}

# tune NAME BPM KIND loop|once VOICE 'TOKENS' [VOICE 'TOKENS']...
# Mixes the parts and levels them as KIND. A loop needs every part to span the same whole number of
# beats; since every part starts and ends at silence, the file then loops on the beat without a click.
tune() {
    local name=$1 bpm=$2 kind=$3 mode=$4
    shift 4
    local step files=() bases=() parts=() steps first="" i base
    step=$(step_of "$bpm")
    # The parts render at the same time: the longest tunes set how long a clean build waits for its sounds.
    while (($#)); do
        base="$work/$name-${#bases[@]}-$1"
        part "$1" "$2" "$step" "$base" >"$base.steps" &
        parts+=($!)
        bases+=("$base")
        files+=("$base.a.wav" "$base.b.wav")
        shift 2
    done
    for i in "${!parts[@]}"; do
        wait "${parts[i]}"
        steps=$(<"${bases[i]}.steps")
        [[ -z $first ]] && first=$steps
        if [[ $mode == loop ]] && ((steps != first)); then
            echo "$name: part $((i + 1)) has $steps steps, the first $first; a loop needs equal parts" >&2 && exit 1
        fi
    done
    if [[ $mode == loop ]] && ((first % 2 != 0)); then
        echo "$name: $first steps is not a whole number of beats" >&2 && exit 1
    fi
    mixdown "$name" "$kind" "${files[@]}"
}

# music NAME BPM 'LEAD' 'BASS': the plain two-part loop.
music() {
    tune "$1" "$2" music loop lead "$3" bass "$4"
}

# jingle NAME BPM VOICE 'TOKENS' [VOICE 'TOKENS']...: a short effect tune played once.
jingle() {
    local name=$1 bpm=$2
    shift 2
    tune "$name" "$bpm" effect once "$@"
}

# layers NAME 'SOUND ARGS' ['SOUND ARGS']...: sounds (the arguments of `sound` after FILE) heard
# together, as one effect. A layer that starts later pads itself after its envelope.
layers() {
    local name=$1 files=() i=0 args
    shift
    for args in "$@"; do
        files+=("$work/$name-layer$i.wav")
        eval "sound \"\${files[-1]}\" $args"
        i=$((i + 1))
    done
    mixdown "$name" effect "${files[@]}"
}

# bars 'PATTERN' CHORD...: the pattern once per chord, with r, t, f and o replaced by the chord's root,
# third, fifth and octave ("G2:B2:D3:G3"; unused fields may be empty).
bars() {
    local pattern=$1 chord r t f o bar result=""
    shift
    for chord in "$@"; do
        IFS=: read -r r t f o <<<"$chord"
        bar=${pattern//r/$r}
        bar=${bar//t/$t}
        bar=${bar//f/$f}
        bar=${bar//o/$o}
        result+="$bar "
    done
    echo "$result"
}

# repeat N 'TOKENS'
repeat() {
    local i result=""
    for ((i = 0; i < $1; i++)); do result+="$2 "; done
    echo "$result"
}

# Background jobs; a failure in one fails the script once all have finished.
jobs_started=()
spawn() {
    "$@" &
    jobs_started+=($!)
}

#------------------------------------------------------------------------------------------------------
# Demo clips of the engine's own tests.

spawn effect demo_jump 0.25 "square 330/990" "lowpass 7000"

# C G Am F, twice; the last bar walks down to lead back into the first.
spawn music demo_music 120 \
    "E5 G5 C6*2 G5 E5 G5*2   D5 G5 B5*2 A5 G5 D5*2   C5 E5 A5*2 G5 E5 C5*2   A4 C5 F5*2 E5 D5 C5*2
     E5*2 G5*2 C6 D6 E6*2    D6 C6 B5 A5 G5*2 B5*2   C6*2 A5*2 E5 G5 A5*2    A5 G5 F5 E5 D5*2 -*2" \
    "C3 C4 C3 C4 C3 C4 G2 C3 G2 G3 G2 G3 G2 G3 D3 G2 A2 A3 A2 A3 A2 A3 E3 A2 F2 F3 F2 F3 F2 F3 C3 F2
     C3 C4 C3 C4 C3 C4 G2 C3 G2 G3 G2 G3 G2 G3 D3 G2 A2 A3 A2 A3 A2 A3 E3 A2 F2 F3 F2 F3 G2 G3 G2 -"

#------------------------------------------------------------------------------------------------------
# Music. Steps are eighth notes, eight to a bar.

# Main menu: relaxed, G major, a plucked melody over a bouncing bass; half-time drums.
# G Em C D G Em C-D G | C D Bm Em C D Am-D G
bounce="r*2 f r o*2 f r"
lobby_bass="$(bars "$bounce" G2::D3:G3 E2::B2:E3 C3::G3:C4 D3::A3:D4 G2::D3:G3 E2::B2:E3)
    $(bars "r*2 f r" C3::G3: D3::A3:) $(bars "$bounce" G2::D3:G3)
    $(bars "$bounce" C3::G3:C4 D3::A3:D4 B2::F#3:B3 E2::B2:E3 C3::G3:C4 D3::A3:D4)
    $(bars "r*2 f r" A2::E3: D3::A3:) $(bars "$bounce" G2::D3:G3)"
spawn tune lobby_bgm 105 music loop \
    pluck "D5*2 B4 D5 G5*2 F#5 G5   E5*2 G5 B5 A5*2 G5 E5   C5*2 E5 G5 E5*2 D5 C5   D5*3 F#5 A5*2 -*2
           B5*2 A5 G5 D5*2 G5 A5    B5*2 D6 B5 A5 G5 E5*2   E5 G5 C6*2 F#5 A5 D6*2  B5 A5 G5*5 -
           E5*2 G5 E5 C6*2 B5 A5    F#5*2 A5 F#5 D6*2 C6 A5 B5*2 D6 B5 F#5*2 D5 F#5 G5*3 E5 B4*2 E5*2
           C5 E5 G5 C6 E6*2 D6 C6   D6*2 C6 A5 F#5*2 A5 C6  C6*2 A5 E5 F#5 A5 D6 C6 B5*2 G5 D5 G5*3 -" \
    bass "$lobby_bass" \
    drum "$(repeat 16 "K - h - S - h h")"

# A normal run with the Normal or Fox skin: bright and bouncy, F major, octave bass, busy drums.
# F C Dm Bb F C Bb-C F | Bb C Am Dm Bb C Gm-C F
octaves="r o r o r o r o"
ingame_1_bass="$(bars "$octaves" F2:::F3 C3:::C4 D3:::D4 Bb2:::Bb3 F2:::F3 C3:::C4)
    $(bars "r o r o" Bb2:::Bb3 C3:::C4) $(bars "$octaves" F2:::F3)
    $(bars "$octaves" Bb2:::Bb3 C3:::C4 A2:::A3 D3:::D4 Bb2:::Bb3 C3:::C4)
    $(bars "r o r o" G2:::G3 C3:::C4) $(bars "$octaves" F2:::F3)"
spawn tune ingame_1_bgm 150 music loop \
    lead "C5 F5 A5 F5 C6*2 A5 F5    G5*2 E5 C5 E5 G5 C6*2    A5*2 F5 D5 F5 A5 D6*2    D6 C6 Bb5 A5 G5*2 F5 G5
          A5*2 C6 A5 F5*2 A5 C6     E6*2 D6 C6 G5*2 E5 G5    F5 Bb5 D6 Bb5 E5 G5 C6 E6 F6*3 C6 A5*2 -*2
          D6*2 Bb5 F5 D6 F6 D6 Bb5  C6*2 G5 E5 C6 E6 C6 G5   A5*2 E5 C5 A5 C6 E6 C6   D6*3 C6 A5*2 F5 A5
          Bb5*2 D6 F6*2 E6 D6 Bb5   C6*2 E6 G6*2 E6 C6 G5    Bb5 G5 D5 G5 E5 G5 Bb5 C6 A5 G5 F5*5 -" \
    bass "$ingame_1_bass" \
    drum "$(repeat 16 "K h S h K h S h")"

# A normal run with the Dino or Tiger skin: adventurous, A minor, reedy lead, syncopated bass and kick.
# Am F G Em Am F G E | Dm Am F G Dm Am F-G Am
offbeat="r*2 - r - r o f"
ingame_2_bass="$(bars "$offbeat" A2::E3:A3 F2::C3:F3 G2::D3:G3 E2::B2:E3 A2::E3:A3 F2::C3:F3 G2::D3:G3)
    $(bars "$offbeat" E2::B2:E3 D2::A2:D3 A2::E3:A3 F2::C3:F3 G2::D3:G3 D2::A2:D3 A2::E3:A3)
    $(bars "r*2 - r" F2::C3: G2::D3:) $(bars "$offbeat" A2::E3:A3)"
spawn tune ingame_2_bgm 140 music loop \
    saw "A4*2 C5 E5 A5*2 G5 E5      F5*2 A5 F5 C5*2 A4 C5      D5*2 G5 B5 D6*2 B5 G5     E5*3 G5 B5*2 -*2
         A5 - A5 C6 B5 A5 E5*2      F5 - F5 A5 G5 F5 C5*2      D5 G5 B5 D6 C6 B5 G5 B5   G#5*2 E5 B4 G#5*2 B5*2
         F5*2 A5 D6 C6 A5 F5 A5     E5*2 A5 C6 B5 A5 E5 C5     A5*2 C6 F6 E6 C6 A5 C6    B5*2 D6 G6*2 F6 D6 B5
         D6 - D6 F6 E6 D6 A5*2      C6 - C6 E6 D6 C6 A5*2      A5 C6 F6 C6 B5 D6 G6 D6   E6*2 C6 B5 A5*3 -" \
    bass "$ingame_2_bass" \
    drum "$(repeat 16 "K - S K K - S -")" \
    drum "$(repeat 16 "h h H h h h H h")"

# The power mode: fast and driving, E minor, four on the floor under racing arpeggios.
# Em C G D Em C G D | Am Em C B Am Em C B
pulse="r r r o r r o r"
dash_bass="$(bars "$pulse" E2:::E3 C3:::C4 G2:::G3 D3:::D4 E2:::E3 C3:::C4 G2:::G3 D3:::D4)
    $(bars "$pulse" A2:::A3 E2:::E3 C3:::C4 B2:::B3 A2:::A3 E2:::E3 C3:::C4 B2:::B3)"
dash_snare="$(repeat 7 "- - S - - - S -") - - S - S S S S"
spawn tune dash_bgm 180 music loop \
    saw "E5 G5 B5 E6 B5 G5 E5 G5     E5 G5 C6 E6 C6 G5 E5 G5    D5 G5 B5 D6 B5 G5 D5 G5   F#5 A5 D6 F#6 D6 A5 F#5 A5
         B5*2 E6 B5 G6*2 F#6 E6      E6*2 C6 G5 E6*2 D6 C6      D6*2 B5 G5 D6*2 E6 D6     F#6*3 E6 D6*2 A5*2
         A5 C6 E6 A6 E6 C6 A5 C6     G5 B5 E6 G6 E6 B5 G5 B5    C6*2 E6 G6 E6*2 C6 E6     D#6*2 F#6 B6 A6 F#6 D#6 B5
         E6*2 A5 C6 E6*2 A6 G6       G6*2 E6 B5 G6*2 F#6 E6     E6 D6 C6 G5 C6 D6 E6 G6   F#6*2 D#6 B5 F#5*2 D#5*2" \
    bass "$dash_bass" \
    drum "$(repeat 16 "K - K - K - K -")" \
    drum "$dash_snare $dash_snare" \
    drum "$(repeat 16 "h H h H h H h H")"

# The Mirn mode and the daily bonus run: light and magical, D major, bells over harp arpeggios.
# D Bm G A D F#m G Em G A Bm A
mirn_harp="$(bars "r t f o f t r t" D4:F#4:A4:D5 B3:D4:F#4:B4 G3:B3:D4:G4 A3:C#4:E4:A4)
    $(bars "r t f o f t r t" D4:F#4:A4:D5 F#3:A3:C#4:F#4 G3:B3:D4:G4 E3:G3:B3:E4)
    $(bars "r t f o f t r t" G3:B3:D4:G4 A3:C#4:E4:A4 B3:D4:F#4:B4 A3:C#4:E4:A4)"
mirn_bass="$(bars "r*4 f*4" D3::A3 B2::F#3 G2::D3 A2::E3 D3::A3 F#2::C#3 G2::D3 E2::B2)
    $(bars "r*4 f*4" G2::D3 A2::E3 B2::F#3 A2::E3)"
spawn tune mirn_bgm 126 music loop \
    bell "F#5*2 A5 D6 A5*2 F#5 A5    B5*2 D6 F#6 D6*2 B5 D6     G5*2 B5 D6 G6*2 F#6 E6    C#6*2 E6 A6 E6*3 -
          A6*2 F#6 D6 A5*2 D6 F#6    A6*2 F#6 C#6 A5*2 C#6 F#6  G6*2 D6 B5 G5*2 B5 D6     E6*2 G6 B6 G6*2 E6 B5
          D6*2 B5 G5 B5 D6 G6*2      E6*2 C#6 A5 C#6 E6 A6*2    F#6*2 D6 B5 D6 F#6 B6*2   A6*2 E6 C#6 A5*3 -" \
    pluck "$mirn_harp" \
    sub "$mirn_bass" \
    drum "$(repeat 12 "- h - h - h - h")"

# The death is confirmed: a short wistful sting, played once (F, F minor, home to C).
spawn tune gameover_bgm 90 music once \
    bell "C6*2 A5 F5 A5*2 G5 F5   Ab5*2 F5 C5 Ab5*2 G5 F5   E5*8" \
    pluck "F4*4 A4*4               F4*4 Ab4*4                 C4 E4 G4 C5*5" \
    bass "F2*8                     F2*8                       C3*8"

#------------------------------------------------------------------------------------------------------
# Effects.

# Screens
spawn effect ui_btn_common 0.06 "triangle 1500:900" "lowpass 6000"
spawn effect continue_count 0.12 "square 1046.5" "lowpass 2500 fade l 0 0.12 0.11"
# The carousel's tick: a noise swish over a short wooden knock, which gives it a body noise lacks.
spawn layers turn \
    "0.16 whitenoise 'sinc 2000-8000 fade h 0.07'" \
    "0.07 'triangle 1400:700' 'synth 0.07 sine mix 2800:1400 lowpass 5000 fade l 0 0.07 0.06' 'vol 0.8'"
spawn jingle open_bonus 900 bell "C6 D6 E6 G6 A6 C7 D7 E7 G7*10" pluck "C5 D5 E5 G5 A5 C6 D6 E6 G6*10"
spawn layers buy \
    "0.4 'square 1046.5' 'lowpass 5000 fade t 0 0.4 0.38'" \
    "0.35 'square 1568' 'lowpass 6000 fade t 0 0.35 0.33' 'pad 0.06'" \
    "0.3 whitenoise 'highpass 6000 fade l 0 0.3 0.28' 'pad 0.06 vol 0.5'"
# The shield: a shimmering sweep with its octave and twelfth over a buzzing body.
spawn layers shield_on \
    "0.5 'sine 900/3600' 'synth 0.5 sine mix 600/2400 synth 0.5 triangle mix 300/1200 tremolo 24 50'" \
    "0.5 'sawtooth 150/600' 'lowpass 1500 tremolo 24 50' 'vol 0.5'"
spawn layers shield_off \
    "0.45 'sine 2400:520' 'synth 0.45 triangle mix 1200:260 tremolo 24 50'" \
    "0.45 'sawtooth 600:130' 'lowpass 1500 tremolo 24 50' 'vol 0.5'" \
    "0.25 whitenoise 'highpass 2500 fade l 0 0.25 0.24' 'vol 0.6'"
spawn layers dash_change \
    "0.6 pinknoise 'bandpass 1800 1.5k fade h 0.25'" \
    "0.6 'sawtooth 150/900' 'lowpass 1800' 'vol 0.5'"

# The run
spawn jingle gamestart 300 lead "C5 E5 G5 C6*6" bass "C3*3 G3*6"
spawn effect jump 0.24 "triangle 220/880" "tremolo 22 45 lowpass 6000"
spawn layers mirn_double_jump \
    "0.11 'sine 500/1300'" \
    "0.13 'sine 700/1800' '' 'pad 0.08'"
spawn jingle getcoin 600 lead "B5 E6*5"
# The Mirn coin: bells doubled by a harp an octave below for body, as in the bonus jingle.
spawn jingle getmirn 600 bell "E6 G#6 B6 E7*6" pluck "E5 G#5 B5 E6*6"
spawn layers getobject \
    "0.5 'triangle 300/1500' 'synth 0.5 sine mix 600/3000 tremolo 18 40'" \
    "0.5 'sine 2093' 'synth sine mix 1568 synth sine mix 1046.5 fade t 0 0.5 0.45' 'pad 0.25 vol 0.7'"
spawn layers mirn_box_open \
    "0.06 'sine 180/700'" \
    "0.4 'sine 1568' 'synth sine mix 3136 fade l 0 0.4 0.38' 'pad 0.05 vol 0.6'" \
    "0.35 'sine 2349.3' 'synth sine mix 4698.6 fade l 0 0.35 0.33' 'pad 0.12 vol 0.6'"
spawn layers hit_ground \
    "0.3 'sine 200:55' 'fade q 0 0.3 0.26'" \
    "0.16 'triangle 330:120' 'fade l 0 0.16 0.15' 'vol 0.7'" \
    "0.1 brownnoise 'lowpass 1200 fade l 0 0.1 0.09'"
spawn layers hit_sky \
    "0.22 'triangle 620:240' 'fade q 0 0.22 0.2'" \
    "0.06 whitenoise 'bandpass 2500 2k' 'vol 0.4'" \
    "0.25 'sine 1350' 'fade l 0 0.25 0.24' 'vol 0.4'"
spawn effect fail 0.9 "square 900:120" "lowpass 2400 tremolo 7 35"
spawn jingle resurrection 900 pluck "C4 E4 G4 C5 E5 G5 C6 E6 G6 C7*12" bell "-*9 C6*12"
spawn layers dash_dino \
    "0.7 'sawtooth 70/220' 'overdrive 8 gain -6 lowpass 1400'" \
    "0.7 brownnoise 'lowpass 600 fade h 0.2'"
spawn layers dash_fox \
    "0.18 'square 700/2100' 'lowpass 5000'" \
    "0.5 whitenoise 'sinc 1500-7000 fade h 0.15' 'pad 0.05'"
spawn layers dash_tiger \
    "0.75 'sawtooth 160:95' 'synth sine amod 26 0 75 overdrive 12 gain -6 lowpass 1800'" \
    "0.75 brownnoise 'lowpass 900 synth sine amod 26 0 75'"

# The main menu's rolling: brown noise pulsing 16 times a second for exactly one second. The pulse is
# silent at both ends, so the loop joins without a click.
roll() {
    generate "$work/roll.wav" synth 44100s brownnoise highpass 60 lowpass 900 synth sine amod 16 0 75 gain -n -3
    level "$work/roll.wav" roll loop
}
spawn roll

# Result screen
# A fanfare over a held chord; snares rather than kicks on the long notes, whose kicks peaked far above
# the rest.
spawn jingle result_bestscore 300 \
    lead "G5 G5 G5 C6*3 G5 C6 E6*8" \
    bass "C3*3 E3*3 G3*2 C4*8" \
    drum "K K K S*3 K K S*8" \
    sub "E4*3 G4*3 B4*2 G4*8"
spawn tune result_bestscore_loop 150 loop loop \
    bell "C6 E6 G6 C7 G6 E6 C6 E6   A5 C6 E6 A6 E6 C6 A5 C6   F5 A5 C6 F6 C6 A5 F5 A5   G5 B5 D6 G6 F6 D6 B5 D6" \
    sub "$(bars "r*4 f*4" C3::G3 A2::E3 F2::C3 G2::D3)" \
    drum "$(repeat 4 "- h - h - h - h")"
spawn jingle result_gameover 210 lead "G5 E5 D5 C5*3 G4*2 C5*6" bass "C3*3 F2*3 G2*2 C3*6"

status=0
for job in "${jobs_started[@]}"; do
    wait "$job" || status=1
done
sort "$work/kinds" >"$out/kinds.txt"
exit "$status"
