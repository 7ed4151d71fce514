#!/usr/bin/env bash
# Whole-process times beside another converter (retropixels 0.8.1), the two taken in turn run by
# run so that both meet the same load on a shared machine: a 320 x 200 photograph and a
# 4000 x 3000 one (an 8-bit and a 16-bit PNG) to one Koala picture each, and `--quality best`
# of the small one on one core and on four. Run from the repository's root:
#   bench/against_other.sh [BUILD_DIR] [RUNS]
# Prints a table: the median wall-clock time of each program, their ratio, and the peak
# memory of ours; then the start of a process that links Qt and does nothing, for scale. retropixels is installed from npm into bench/.retropixels when missing.
set -euo pipefail
build=${1:-build}
runs=${2:-5}
samples=()
# shellcheck source=bench/retropixels.sh
. "$(dirname "$0")/retropixels.sh"
export QT_QPA_PLATFORM=offscreen

"$build/bench/make_photo" "$work/small.jpg" 320 200 resources/samples/hubble.jpg
"$build/bench/make_photo" "$work/large8.png" 4000 3000 resources/samples/hubble.jpg 8 2> /dev/null
"$build/bench/make_photo" "$work/large16.png" 4000 3000 resources/samples/hubble.jpg 16 2> /dev/null

ms() {   # the wall-clock microseconds of a command (no process of its own to start)
    local start=$EPOCHREALTIME
    "$@" > /dev/null 2>&1
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%d\n", (b - a) * 1000000}'
}
median() { sort -n | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] / 1000}'; }
peak() {   # MiB
    /usr/bin/time -f %M -o "$work/peak" "$@" > /dev/null 2>&1
    awk '{printf "%.1f", $1 / 1024}' "$work/peak"
}

echo "| convert | pictavorn | retropixels | ratio | pictavorn peak memory |"
echo "|---|---|---|---|---|"
row() {   # label, picture, our options...
    local label=$1 picture=$2
    shift 2
    ours=("$tool" convert "$picture" "$work/o.koa" "$@")
    theirs=("$other" "$picture" -o "$work/other.kla" --overwrite)
    "${ours[@]}" > /dev/null 2>&1
    "${theirs[@]}" > /dev/null 2>&1   # both read the picture once, into the file cache
    : > "$work/a"
    : > "$work/b"
    for ((i = 0; i < runs; ++i)); do
        ms "${ours[@]}" >> "$work/a"
        ms "${theirs[@]}" >> "$work/b"
    done
    a=$(median < "$work/a")
    b=$(median < "$work/b")
    printf '| %s | %s ms | %s ms | 1/%s | %s MiB |\n' "$label" "$a" "$b" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.1f", b / a}')" "$(peak "${ours[@]}")"
}
row "320 x 200 JPEG, one word" "$work/small.jpg"
row "4000 x 3000 8-bit PNG, one word" "$work/large8.png"
row "4000 x 3000 16-bit PNG, one word" "$work/large16.png"
row "320 x 200 JPEG, --quality best --jobs 1" "$work/small.jpg" --quality best --jobs 1
row "320 x 200 JPEG, --quality best --jobs 4" "$work/small.jpg" --quality best --jobs 4
printf 'int main() { return 0; }\n' > "$work/empty.cpp"
if c++ "$work/empty.cpp" -o "$work/empty" -Wl,--no-as-needed $(pkg-config --libs Qt6Widgets) 2> /dev/null; then
    : > "$work/a"
    for ((i = 0; i < runs; ++i)); do ms "$work/empty" >> "$work/a"; done
    echo
    echo "A process that links Qt's widgets and does nothing: $(median < "$work/a") ms"
fi
