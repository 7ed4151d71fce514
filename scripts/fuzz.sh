#!/usr/bin/env bash
# Builds one libFuzzer harness with Clang and runs it on its corpus:
#   fuzz.sh TARGET SECONDS [LIBFUZZER OPTIONS...]
# TARGET is picture, script, palette, commodore or output. The seeds in fuzz/corpus/TARGET are
# read; what the fuzzer adds goes to build-fuzz/corpus/TARGET, and a failing input to
# build-fuzz/artifacts/TARGET/. PICTAVORN_JOBS limits the parallel compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
    echo "usage: fuzz.sh picture|script|palette|commodore|output SECONDS [LIBFUZZER OPTIONS...]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
case "$target" in
    picture|script|palette|commodore|output) ;;
    *) echo "fuzz.sh: no target $target (picture, script, palette, commodore or output)" >&2; exit 2 ;;
esac
# Absolute: a harness may change its working folder while an input runs.
dir=$PWD/build-fuzz
mkdir -p "$dir"
# The build speaks only when it fails.
if ! { [ -f "$dir/CMakeCache.txt" ] ||
       cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
           "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g" -DPICTAVORN_FUZZ=ON -DPICTAVORN_TESTS=OFF \
           -DPICTAVORN_BENCH=OFF; } >"$dir/build-$target.log" 2>&1 ||
   ! cmake --build "$dir" --target "fuzz_$target" -j "${PICTAVORN_JOBS:-$(nproc)}" >>"$dir/build-$target.log" 2>&1; then
    cat "$dir/build-$target.log" >&2
    exit 1
fi
mkdir -p "$dir/corpus/$target" "$dir/artifacts/$target"
# One allocation may pass the resident limit: Qt's readers reserve what a header claims (a
# 173-byte ICNS file asks for 2, 4 or 8 GiB) and touch only what the file holds.
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=16384
         -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target/")
# A Commodore file is 10 KB; the others are found in much smaller inputs.
[ "$target" = commodore ] && options+=(-max_len=10051)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:intercept_tls_get_addr=0}   # as in test.sh
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
exec "$dir/fuzz/fuzz_$target" "${options[@]}" "$@" "$dir/corpus/$target" "$PWD/fuzz/corpus/$target"
