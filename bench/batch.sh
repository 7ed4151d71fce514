#!/usr/bin/env bash
# Batch conversion to Koala at several widths, run from the repository's root:
#   bench/batch.sh FOLDER_OF_PICTURES [BUILD_DIR] [REPEATS]
# Converts every picture of the folder with --jobs 1, 2, 4, 8 and one per core, REPEATS times
# each (3 by default), and prints the best wall time and the speed-up over --jobs 1.
set -euo pipefail
pictures=$1
build=${2:-build}
repeats=${3:-3}
tool=$build/pictavorn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
count=$(find "$pictures" -maxdepth 1 -type f | wc -l)

best() {   # jobs: the best wall time in seconds of the repeats
    local jobs=$1 t fastest=""
    for _ in $(seq "$repeats"); do
        rm -rf "$work/out"
        /usr/bin/time -f "%e" -o "$work/time" "$tool" convert "$pictures"/* -o "$work/out" --jobs "$jobs" \
            --format koala --chip VIC-II --cell 4x8 --size 40x25 --colours 4 > "$work/log" 2>/dev/null || true
        t=$(cat "$work/time")
        grep -q "^$count of $count pictures written" "$work/log" || { echo "batch failed: $(tail -1 "$work/log")" >&2; exit 1; }
        if [ -z "$fastest" ] || awk "BEGIN { exit !($t < $fastest) }"; then fastest=$t; fi
    done
    echo "$fastest"
}

echo "$count pictures to Koala (VIC-II, 4 x 8 cells, 40 x 25, 4 colours), $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| --jobs | wall time | speed-up | per core |"
echo "|---|---|---|---|"
one=$(best 1)
printf '| 1 | %s s | 1.00 | 1.00 |\n' "$one"
for jobs in 2 4 8 "$cores"; do
    [ "$jobs" -le "$cores" ] || continue
    t=$(best "$jobs")
    awk -v j="$jobs" -v t="$t" -v one="$one" 'BEGIN { printf "| %d | %s s | %.2f | %.2f |\n", j, t, one / t, one / t / j }'
done
