#!/usr/bin/env bash
# The quality report's three measures beside another converter: every sample photograph as one
# 320 x 200 picture (the program's own import at 40 x 25 cells), converted by `pictavorn convert`
# (one word, and --quality best) and by retropixels 0.8.1 (its default and four other settings),
# as Koala (multicolour) and as Doodle (hires). Each result is read back through the same import
# (`--dump`) and scored by bench/picture_measures against the imported picture: the blurred PSNR
# (sigma 1), the SSIM of the luma of the displayed picture and the share of isolated pixels.
# Run from the repository's root:
#   bench/measures.sh [BUILD_DIR] [PREVIEW_DIR] [SAMPLES_DIR...]
# The samples default to resources/samples and, when it is there, ../shared/samples; a picture
# in several files of one name (hubble.jpg, hubble.bmp) is measured once, the first found. With
# PREVIEW_DIR, writes NAME-koala-measures.png and NAME-doodle-measures.png there: the picture,
# one word, Best and retropixels' default.
# retropixels is installed from npm into bench/.retropixels when it is missing; nothing else needs it.
set -euo pipefail
build=${1:-build}
previews=${2:-}
shift $(( $# > 2 ? 2 : $# ))
samples=("$@")
. "$(dirname "$0")/retropixels.sh"
. "$(dirname "$0")/samples.sh"

# The figures of a result picture: its import at the mode's cells, measured.
score() {   # picture, cell, widen
    "$tool" convert "$1" "$work/back.ppm" --size 40x25 --cell "$2" --out-pixel "$3" --dump "$work/back.yuv" > /dev/null
    "$measure" "$work/source-$2.yuv" "$work/back.yuv" "$3"
}

row() {   # picture name, mode, converter, figures
    read -r psnr ssim isolated <<< "$4"
    printf '| %s | %s | %s | %s | %s | %s %% |\n' "$1" "$2" "$3" "$psnr" "$ssim" "$isolated"
}

echo "| picture | mode | converter | blurred PSNR σ1 (dB) | SSIM of the luma | isolated pixels |"
echo "|---|---|---|---|---|---|"
measure_sample() {   # picture, name
    local picture=$1 stem=$2
    for mode in koala doodle; do
        if [ $mode = koala ]; then
            cell=4x8; widen=2; ext=koa; hires=(); name=Koala
        else
            cell=8x8; widen=1; ext=dd; hires=(-h); name=Doodle
        fi
        "$tool" convert "$work/source.png" "$work/s.ppm" --size 40x25 --cell $cell --out-pixel $widen \
            --dump "$work/source-$cell.yuv" > /dev/null
        "$tool" convert "$work/source.png" "$work/o.$ext" --preview "$work/ours.png" > /dev/null
        row "$stem" "$name" "pictavorn, one word" "$(score "$work/ours.png" $cell $widen)"
        "$tool" convert "$work/source.png" "$work/o.$ext" --quality best --preview "$work/best.png" > /dev/null
        row "$stem" "$name" "pictavorn, --quality best" "$(score "$work/best.png" $cell $widen)"
        for setting in "default" "-d bayer2x2" "-d bayer8x8" "-r 0" "-c yuv"; do
            options=()
            [ "$setting" != default ] && read -r -a options <<< "$setting"
            "$other" "$work/source.png" -o "$work/other.png" -f png "${hires[@]}" "${options[@]}" --overwrite \
                > /dev/null
            [ "$setting" = default ] && cp "$work/other.png" "$work/other-default.png"
            row "$stem" "$name" "retropixels $setting" "$(score "$work/other.png" $cell $widen)"
        done
        if [ -n "$previews" ]; then
            "$build/bench/side_by_side" "$previews/$stem-$mode-measures.png" 1 "$work/source.png" "$work/ours.png" \
                "$work/best.png" "$work/other-default.png"
        fi
    done
}
each_sample measure_sample
