#!/usr/bin/env bash
# FLI and AFLI beside the bitmap modes they widen, and beside another converter's FLI, in one
# run: every sample photograph as one 320 x 200 picture (the program's own import at 40 x 25
# cells), converted by `pictavorn convert --quality best` to Koala (.koa), FLI Graph (.bml, the
# background searched), FLI Designer (.fli, black background), Doodle (.dd) and AFLI (.afl),
# and by retropixels 0.8.1 (`-m fli`, and `-m fli -h` for hires). Every result is read back
# through the same import (`--dump` at the mode's 40 x 25 cells) and scored by
# bench/picture_measures against the import of the picture: blurred PSNR sigma 1 of the displayed
# picture. The same is measured on the 37 columns right of the three the FLI bug blanks (both
# pictures cut to 296 x 200), and the bound of a search with four free colours in every 4 x 1
# row (no shared background, no shared colour RAM, no FLI bug). FLI Best's time is the whole
# command on one core, import and file included.
# Run from the repository's root:
#   bench/fli_measures.sh [BUILD_DIR] [SAMPLES_DIR...]
# retropixels is installed from npm into bench/.retropixels when it is missing; nothing else needs it.
set -euo pipefail
build=${1:-build}
shift $(( $# > 1 ? 1 : $# ))
samples=("$@")
. "$(dirname "$0")/retropixels.sh"
. "$(dirname "$0")/samples.sh"

# The blurred PSNR of a 320 x 200 result against the source, whole (40 columns) or without the
# three leftmost (37).
score() {   # picture, cell, widen, columns
    local picture=$1 source=$work/source.png
    if [ "$4" = 37 ]; then
        convert "$1" -crop 296x200+24+0 +repage "$work/cut.png"
        convert "$work/source.png" -crop 296x200+24+0 +repage "$work/cut-source.png"
        picture=$work/cut.png source=$work/cut-source.png
    fi
    "$tool" convert "$source" "$work/s.ppm" --size "$4x25" --cell "$2" --out-pixel "$3" --dump "$work/s.yuv" > /dev/null
    "$tool" convert "$picture" "$work/b.ppm" --size "$4x25" --cell "$2" --out-pixel "$3" --dump "$work/b.yuv" > /dev/null
    "$measure" "$work/s.yuv" "$work/b.yuv" "$3" | cut -d' ' -f1
}

# Ours with --quality best as the preview shows the file.
ours() {   # extension, preview, [options]
    local ext=$1 preview=$2
    shift 2
    "$tool" convert "$work/source.png" "$work/o.$ext" --quality best --preview "$preview" "$@" > /dev/null
}

seconds() {   # the command's wall time, one core
    local start end
    start=$(date +%s.%N)
    taskset -c 0 "$@" > /dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

echo "FLI (multicolour), blurred PSNR sigma 1 (dB):"
echo
echo "| picture | Koala Best | FLI Graph Best | FLI − Koala | FLI Designer Best | retropixels FLI | 4 × 1 free bound | 37 columns: Koala / FLI Graph / FLI − Koala | FLI Best time (s) |"
echo "|---|---|---|---|---|---|---|---|---|"
afli_rows=()
measure_sample() {   # picture, name
    local picture=$1 stem=$2
    ours koa "$work/koala.png"
    ours bml "$work/fli.png"
    ours fli "$work/designer.png"
    ours dd "$work/doodle.png"
    ours afl "$work/afli.png"
    "$tool" convert "$work/source.png" "$work/free.bmp" --chip VIC-II --cell 4x1 --size 40x200 --out-pixel 2 \
        --colours 4 --quality best --palette colodore --preview "$work/free.png" > /dev/null
    "$other" "$work/source.png" -o "$work/rp-fli.png" -f png -m fli --overwrite > /dev/null
    "$other" "$work/source.png" -o "$work/rp-afli.png" -f png -m fli -h --overwrite > /dev/null
    koala=$(score "$work/koala.png" 4x8 2 40)
    fli=$(score "$work/fli.png" 4x8 2 40)
    koala37=$(score "$work/koala.png" 4x8 2 37)
    fli37=$(score "$work/fli.png" 4x8 2 37)
    time=$(seconds "$tool" convert "$work/source.png" "$work/t.bml" --quality best)
    printf '| %s | %.2f | %.2f | %+.2f | %.2f | %.2f | %.2f | %.2f / %.2f / %+.2f | %.2f |\n' "$stem" "$koala" "$fli" \
        "$(echo "$fli - $koala" | bc)" "$(score "$work/designer.png" 4x8 2 40)" "$(score "$work/rp-fli.png" 4x8 2 40)" \
        "$(score "$work/free.png" 4x8 2 40)" "$koala37" "$fli37" "$(echo "$fli37 - $koala37" | bc)" "$time"
    doodle=$(score "$work/doodle.png" 8x8 1 40)
    afli=$(score "$work/afli.png" 8x8 1 40)
    doodle37=$(score "$work/doodle.png" 8x8 1 37)
    afli37=$(score "$work/afli.png" 8x8 1 37)
    afli_rows+=("$(printf '| %s | %.2f | %.2f | %+.2f | %.2f | %.2f / %.2f / %+.2f |' "$stem" "$doodle" "$afli" \
        "$(echo "$afli - $doodle" | bc)" "$(score "$work/rp-afli.png" 8x8 1 40)" "$doodle37" "$afli37" \
        "$(echo "$afli37 - $doodle37" | bc)")")
}
each_sample measure_sample
echo
echo "AFLI (hires), blurred PSNR sigma 1 (dB):"
echo
echo "| picture | Doodle Best | AFLI Best | AFLI − Doodle | retropixels hires FLI | 37 columns: Doodle / AFLI / AFLI − Doodle |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${afli_rows[@]}"
