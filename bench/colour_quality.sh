#!/usr/bin/env bash
# Colour quality: Color against Color's Best on photographs, as Koala (4 x 8 cells, out pixel
# 2) and Doodle (8 x 8 hires) files of 40 x 25 cells with the Colodore palette, scored by the
# blurred PSNR of the report (the file as it shows, against the imported picture), beside an
# unconstrained Floyd-Steinberg dither onto the same 16 colours and the bound no picture of
# those colours can pass (the distance of the blurred source from their convex hull). Run from
# the repository's root:
#   bench/colour_quality.sh [BUILD_DIR] [SAMPLES_DIR] [PREVIEW_DIR]
# Prints a markdown table; with PREVIEW_DIR, writes PICTURE-FORMAT.png there: the imported
# picture, Color, Best and the unconstrained dither side by side at the screen's 320 x 200.
# Times are of whole commands on one core (CORE, default 0), the import included.
set -euo pipefail
build=${1:-build}
samples=${2:-resources/samples}
previews=${3:-}
tool=$build/pictavorn
palette=resources/palettes/colodore.vpl
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

blurred() {   # sigma 1 and 2 of a report: "s1 s2"
    tr -d '\r' < "$work/out" | awk '/^  sigma 1.0 = / {a = $4} /^  sigma 2.0 = / {b = $4}
        END {printf "%.2f %.2f", a, b}'
}

run() {   # picture, output, then options; sets s1 s2 seconds kib
    local picture=$1 output=$2; shift 2
    /usr/bin/time -f "%e %M" -o "$work/time" taskset -c "${CORE:-0}" "$tool" convert "$picture" "$work/$output" \
        --chip VIC-II --palette colodore --size 40x25 --report "$@" > "$work/out" 2>&1
    read -r s1 s2 <<< "$(blurred)"
    read -r seconds kib < "$work/time"
}

echo "| picture | file | Color σ1 / σ2 | Best σ1 / σ2 | Best − Color σ1 | FS ceiling σ1 / σ2 | Best below ceiling σ1 | palette bound σ1 | Color time | Best time | Best peak memory |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for picture in "$samples"/*; do
    case "$picture" in *.md) continue ;; esac
    name=$(basename "$picture")
    for format in koala doodle; do
        if [ $format = koala ]; then
            layout=(--cell 4x8 --out-pixel 2); colours=3; best=4; widen=2; ext=koa
        else
            layout=(--cell 8x8 --out-pixel 1); colours=2; best=2; widen=1; ext=dd
        fi
        "$tool" convert "$picture" "$work/source.ppm" --size 40x25 "${layout[@]}" --dump "$work/source.yuv" \
            --preview "$work/source.png" > /dev/null
        run "$picture" "o.$ext" "${layout[@]}" --colours $colours --preview "$work/color.png"
        c1=$s1 c2=$s2 ct=$seconds
        run "$picture" "o.$ext" "${layout[@]}" --colours $best --quality best --preview "$work/best.png"
        b1=$s1 b2=$s2 bt=$seconds bm=$((kib / 1024))
        read -r f1 f2 g1 _ <<< "$("$build/bench/fs_ceiling" "$work/source.yuv" "$palette" $widen "$work/fs.png")"
        printf '| %s | %s | %s / %s | %s / %s | %+.2f | %s / %s | %.2f | %s | %s s | %s s | %s MiB |\n' \
            "$name" "$format" "$c1" "$c2" "$b1" "$b2" "$(awk -v a="$b1" -v b="$c1" 'BEGIN {print a - b}')" \
            "$f1" "$f2" "$(awk -v a="$f1" -v b="$b1" 'BEGIN {print a - b}')" "$g1" "$ct" "$bt" "$bm"
        if [ -n "$previews" ]; then
            "$build/bench/side_by_side" "$previews/${name%.*}-$format.png" $widen "$work/source.png" \
                "$work/color.png" "$work/best.png" "$work/fs.png"
        fi
    done
done
