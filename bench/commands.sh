#!/usr/bin/env bash
# Whole-command timings and picture quality, run from the repository's root:
#   bench/commands.sh [BUILD_DIR] [SAMPLES_DIR]
# Prints seconds and peak memory of imports through the command line, then, for every
# picture in the samples folder, the time and Error Info PSNR of the colour limit.
set -euo pipefail
build=${1:-build}
samples=${2:-resources/samples}
tool=$build/pictavorn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {   # label, then the command
    local label=$1; shift
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/out" 2>&1
    read -r seconds kib < "$work/time"
    printf '| %s | %s s | %s MiB |\n' "$label" "$seconds" "$((kib / 1024))"
}

"$build/bench/make_photo" "$work/small.jpg" 320 200 resources/samples/hubble.jpg
"$build/bench/make_photo" "$work/large.jpg" 4000 3000 resources/samples/hubble.jpg
echo "| import to 40 x 25 cells | time | peak memory |"
echo "|---|---|---|"
measure "JPEG 320 x 200" "$tool" convert "$work/small.jpg" "$work/o.ppm" --size 40x25
measure "JPEG 4000 x 3000" "$tool" convert "$work/large.jpg" "$work/o.ppm" --size 40x25
echo

psnr() {   # the three PSNR values of a report
    awk '/^PSNR:/ {p = 1; next} p && /=/ {printf "%s ", $3}' "$work/out"
}
echo "| picture | layout | time | PSNR Y U V |"
echo "|---|---|---|---|"
for picture in "$samples"/*; do
    case "$picture" in *.md) continue ;; esac
    name=$(basename "$picture")
    for layout in "8x8 2" "4x8 3" "4x8 4"; do
        set -- $layout
        cols=40
        /usr/bin/time -f "%e" -o "$work/time" "$tool" convert "$picture" "$work/o.ppm" --chip VIC-II \
            --cell "$1" --size "${cols}x25" --colours "$2" --report > "$work/out" 2>&1 || { echo "| $name | $1, $2 colours | failed | |"; continue; }
        printf '| %s | %s cells, %s colours | %s s | %s|\n' "$name" "$1" "$2" "$(cat "$work/time")" "$(psnr)"
    done
done
