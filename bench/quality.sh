#!/usr/bin/env bash
# Character-set quality: a k-means baseline beside Make and Fast, run from the repository's root:
#   bench/quality.sh [BUILD_DIR] [SAMPLES_DIR]
# Every picture of the folder is imported to 40 x 25 cells of 8 x 8 (320 x 200) and its work
# image dumped; bench/kmeans_baseline.py builds k characters from that dump, and, when
# `pictavorn convert` has --clusters, Make (and Fast, and Make with --font-quality best) build
# them from the same import, with a true-colour font as k-means has. Prints one
# markdown table of the PSNR of Y, U and V against the imported picture, and the times.
# Set KS="64 128" to choose the character counts, N_INIT for the k-means++ starts.
set -euo pipefail
build=${1:-build}
samples=${2:-resources/samples}
tool=$build/pictavorn
here=$(cd "$(dirname "$0")" && pwd)
ks=${KS:-64 128 256}
n_init=${N_INIT:-1}
import=(--size 40x25 --cell 8x8)
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1

# The baseline's packages, installed only when missing (sudo when not root).
"$here/../scripts/setup.sh" python3-numpy python3-sklearn >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
help=$("$tool" convert --help)
has_make=0; has_fast=0; has_best=0
grep -q -- '--clusters' <<< "$help" && has_make=1
grep -q -- '--fast' <<< "$help" && has_fast=1
grep -q -- '--font-quality' <<< "$help" && has_best=1
[ $has_make -eq 1 ] || echo "pictavorn convert has no --clusters yet: Make columns left empty" >&2

psnr() {   # the three PSNR values of a report, as "Y, U, V"
    tr -d '\r' < "$work/out" | awk '/^PSNR:/ {p = 1; next}
        p && /^ *[YUV] =/ {v = v (v ? ", " : "") ($3 ~ /^[0-9.]+$/ ? sprintf("%.2f", $3) : $3); next}
        {p = 0} END {print v}'
}

# One run of Make or Fast on the same import: "Y, U, V | seconds". The report compares the
# rebuilt work image with the imported picture; the dump of the result is measured again
# against the baseline's dump, and where the two disagree the table takes the dumps' figures,
# marked with *, and says so on standard error.
make_run() {   # picture, k, extra options
    local picture=$1 k=$2; shift 2
    if ! /usr/bin/time -f "%e" -o "$work/time" "$tool" convert "$picture" "$work/o.ppm" "${import[@]}" \
            --clusters "$k" --font-dither off "$@" --report --dump "$work/made.yuv" > "$work/out" 2>&1; then
        echo "failed | |"
        return
    fi
    local reported measured
    reported=$(psnr)
    measured=$(/usr/bin/python3 "$here/kmeans_baseline.py" "$work/source.yuv" --compare "$work/made.yuv")
    if awk -v a="${reported//,/}" -v b="$measured" 'BEGIN {
            n = split(a, x, " "); split(b, y, " "); bad = n != 3
            for (i = 1; i <= n; ++i)
                if (x[i] == "inf" || y[i] == "inf") bad = bad || x[i] != y[i]
                else bad = bad || (x[i] - y[i])^2 > 0.0002
            exit !bad }'; then
        echo "$(basename "$picture") k=$k $*: the report says $reported," \
             "against the imported picture ${measured// /, }" >&2
        reported="${measured// /, } *"
    fi
    printf '%s | %s s |' "$reported" "$(cat "$work/time")"
}

header="| picture | k | k-means PSNR Y, U, V | k-means time |"
rule="|---|---|---|---|"
[ $has_make -eq 1 ] && header+=" Make PSNR Y, U, V | Make time |" && rule+="---|---|"
[ $has_fast -eq 1 ] && header+=" Fast PSNR Y, U, V | Fast time |" && rule+="---|---|"
[ $has_best -eq 1 ] && header+=" Make best PSNR Y, U, V | Make best time |" && rule+="---|---|"
echo "$header"
echo "$rule"
for picture in "$samples"/*; do
    case "$picture" in *.md) continue ;; esac
    name=$(basename "$picture")
    if ! "$tool" convert "$picture" "$work/o.ppm" "${import[@]}" --dump "$work/source.yuv" \
            > "$work/out" 2>&1; then
        echo "| $name | | import failed | |"
        continue
    fi
    /usr/bin/python3 "$here/kmeans_baseline.py" "$work/source.yuv" --k "${ks// /,}" \
        --n-init "$n_init" --markdown "$name" > "$work/kmeans"
    i=0
    for k in $ks; do
        i=$((i + 1))
        row=$(sed -n "${i}p" "$work/kmeans")
        [ $has_make -eq 1 ] && row+=" $(make_run "$picture" "$k")"
        [ $has_fast -eq 1 ] && row+=" $(make_run "$picture" "$k" --fast)"
        [ $has_best -eq 1 ] && row+=" $(make_run "$picture" "$k" --font-quality best)"
        echo "$row"
    done
done
