#!/usr/bin/env bash
# The standard Color of the one-word FLI Graph convert (`pictavorn convert photo.bml`, no other
# option) of two builds side by side: every sample photograph as one 320 x 200 picture (the
# program's own import at 40 x 25 cells), its preview read back through the same import at 4 x 8
# cells and scored by bench/picture_measures against the import of the picture (blurred PSNR
# sigma 1 of the displayed picture), as bench/fli_measures.sh scores Best. Run from the
# repository's root:
#   bench/fli_color_measures.sh OLD_BUILD_DIR NEW_BUILD_DIR [SAMPLES_DIR...]
set -euo pipefail
old=$1 new=$2
shift 2
samples=("$@")
[ ${#samples[@]} -eq 0 ] && samples=(resources/samples)
tool=$new/pictavorn
measure=$new/bench/picture_measures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
. "$(dirname "$0")/samples.sh"

score() {   # picture
    "$tool" convert "$work/source.png" "$work/s.ppm" --size 40x25 --cell 4x8 --out-pixel 2 --dump "$work/s.yuv" > /dev/null
    "$tool" convert "$1" "$work/b.ppm" --size 40x25 --cell 4x8 --out-pixel 2 --dump "$work/b.yuv" > /dev/null
    "$measure" "$work/s.yuv" "$work/b.yuv" 2 | cut -d' ' -f1
}

echo "| picture | FLI Graph Color, $(basename "$old") | FLI Graph Color, $(basename "$new") | gain |"
echo "|---|---|---|---|"
measure_sample() {   # picture, name
    "$old/pictavorn" convert "$work/source.png" "$work/o.bml" --preview "$work/old.png" > /dev/null 2>&1
    "$new/pictavorn" convert "$work/source.png" "$work/o.bml" --preview "$work/new.png" > /dev/null 2>&1
    local before after
    before=$(score "$work/old.png")
    after=$(score "$work/new.png")
    printf '| %s | %.2f | %.2f | %+.2f |\n' "$2" "$before" "$after" "$(echo "$after - $before" | bc)"
}
each_sample measure_sample
