#!/usr/bin/env bash
# Whole-process time of one convert, the way a person runs it: a 320 x 200 photograph to
# 40 x 25 cells of 4 x 8 with four colours, pinned to one core. Run from the repository's root:
#   bench/convert_speed.sh [BUILD_DIR] [RUNS] [CORE] [PROGRAM...]
# PROGRAMs (default BUILD_DIR/pictavorn) are timed in turn, run by run, so that an older build
# compared with a newer one meets the same load on a shared machine. Prints, for each, the
# median and the fastest wall-clock and CPU (user + system) times in milliseconds.
set -euo pipefail
build=${1:-build}
runs=${2:-41}
core=${3:-0}
shift $(($# < 3 ? $# : 3))
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$build/pictavorn")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$build/bench/make_photo" "$work/small.jpg" 320 200 resources/samples/hubble.jpg
convert() {
    taskset -c "$core" "$1" convert "$work/small.jpg" "$work/o.koa" --chip VIC-II --cell 4x8 --size 40x25 \
        --colours 4 > /dev/null
}
TIMEFORMAT='%3R %3U %3S'
for ((p = 0; p < ${#programs[@]}; ++p)); do
    convert "${programs[p]}"   # warms the file cache
    : > "$work/times$p"
done
for ((i = 0; i < runs; ++i)); do
    for ((p = 0; p < ${#programs[@]}; ++p)); do
        { time convert "${programs[p]}"; } 2>&1 | awk '{printf "%d %d\n", $1 * 1000000, ($2 + $3) * 1000000}' >> "$work/times$p"
    done
done
pick() {   # file, column: the median and the fastest, in milliseconds
    sort -n -k"$2" "$1" | awk -v c="$2" -v n="$runs" \
        '{v[NR] = $c} END {printf "median %.1f ms, fastest %.1f ms", v[int((n + 1) / 2)] / 1000, v[1] / 1000}'
}
echo "convert 320 x 200 JPEG, VIC-II 4 x 8 cells, 4 colours, core $core, $runs runs:"
for ((p = 0; p < ${#programs[@]}; ++p)); do
    echo "  ${programs[p]}: wall $(pick "$work/times$p" 1); CPU $(pick "$work/times$p" 2)"
done
