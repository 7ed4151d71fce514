#!/usr/bin/env bash
# The character set's qualities beside the k-means baseline, timed alike, run from the
# repository's root:
#   bench/font_quality.sh [BUILD_DIR] [SAMPLES_DIR]
# Every picture is imported to 40 x 25 cells of 8 x 8 and its work image dumped; the baseline
# (bench/kmeans_baseline.py, its fit alone timed) and Make at each font quality
# (build/bench/make_quality: the Make command inside the process, true-colour font) build k
# characters of that dump; both times are the fastest of three runs. Prints one markdown table: PSNR of Y (dB), the
# difference to k-means, the time, and the share of the k-means time.
# KS="64 128" chooses the character counts.
set -euo pipefail
build=${1:-build}
samples=${2:-resources/samples}
here=$(cd "$(dirname "$0")" && pwd)
ks=${KS:-64 128 256}
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 QT_QPA_PLATFORM=offscreen

"$here/../scripts/setup.sh" python3-numpy python3-sklearn >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "| picture | k | k-means Y | k-means fit | standard Y | time | high Y (− k-means) | time (share) | best Y (− k-means) | time (share) |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for picture in "$samples"/*; do
    case "$picture" in *.md) continue ;; esac
    name=$(basename "$picture")
    if ! "$build/pictavorn" convert "$picture" "$work/o.ppm" --size 40x25 --cell 8x8 --dump "$work/source.yuv" \
            > /dev/null 2>&1; then
        echo "| $name | | import failed | | | | | | | |"
        continue
    fi
    for k in $ks; do
        # "k=64 PSNR Y=26.98 U=41.02 V=38.29 time=0.187 s"
        read -r ky kt < <(/usr/bin/python3 "$here/kmeans_baseline.py" "$work/source.yuv" --k "$k" --repeats 3 |
            sed -E 's/.*Y=([^ ]+) .*time=([^ ]+) s/\1 \2/')
        row="| $name | $k | $ky | ${kt} s |"
        for q in standard high best; do
            read -r y _ _ t _ < <("$build/bench/make_quality" "$work/source.yuv" "$k" "$q" 3)
            if [ "$q" = standard ]; then
                row+=" $y | $(awk -v t="$t" 'BEGIN {printf "%.1f ms", t * 1000}') |"
            else
                row+=" $(awk -v y="$y" -v b="$ky" -v t="$t" -v kt="$kt" 'BEGIN {
                    d = (y == "inf" || b == "inf") ? (y == b ? "0" : y == "inf" ? "+inf" : "-inf") : sprintf("%+.2f", y - b)
                    printf "%s (%s) | %.1f ms (1/%.1f)", y, d, t * 1000, kt / t }') |"
            fi
        done
        echo "$row"
    done
done
