#!/usr/bin/env bash
# Whole-process time of one convert, the way a person runs it: a 320 x 200 photograph to
# 40 x 25 cells of 4 x 8 with four colours, pinned to one core. Run from the repository's root:
#   bench/convert_speed.sh [BUILD_DIR] [RUNS] [CORE] [PROGRAM]
# PROGRAM (default BUILD_DIR/pictavorn) lets an older build be timed on the same picture.
# Prints the median and the fastest wall-clock and CPU times in milliseconds.
set -euo pipefail
build=${1:-build}
runs=${2:-41}
core=${3:-0}
tool=${4:-$build/pictavorn}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$build/bench/make_photo" "$work/small.jpg" 320 200 resources/samples/hubble.jpg
convert() {
    taskset -c "$core" "$tool" convert "$work/small.jpg" "$work/o.koa" --chip VIC-II --cell 4x8 --size 40x25 \
        --colours 4 > /dev/null
}
convert   # warms the file cache
# Wall-clock and CPU (user + system) seconds of each run, from bash's own timer.
TIMEFORMAT='%3R %3U %3S'
for ((i = 0; i < runs; ++i)); do
    { time convert; } 2>&1 | awk '{printf "%d %d\n", $1 * 1000000, ($2 + $3) * 1000000}'
done > "$work/times"
pick() {   # column: the median and the fastest, in milliseconds
    sort -n -k"$1" "$work/times" | awk -v c="$1" -v n="$runs" \
        '{v[NR] = $c} END {printf "median %.1f ms, fastest %.1f ms", v[int((n + 1) / 2)] / 1000, v[1] / 1000}'
}
echo "convert 320 x 200 JPEG, VIC-II 4 x 8 cells, 4 colours, one core ($runs runs):"
echo "  wall $(pick 1)"
echo "  CPU  $(pick 2)"
