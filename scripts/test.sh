#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the sanitizer build, then each
# fuzzer a few seconds on its corpus (PICTAVORN_FUZZ_SECONDS, 10 unless set; 0 leaves them out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
scripts/build.sh release
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/build.sh asan
# LeakSanitizer's own tracer now and then dies at a test's exit under load ("Tracer caught
# signal 11", the test itself passed): a test that fails is run once more before it counts.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --repeat until-pass:2
fuzz_seconds=${PICTAVORN_FUZZ_SECONDS:-10}
if [ "$fuzz_seconds" -gt 0 ]; then
    for target in picture script palette commodore; do
        log=$(mktemp)
        if scripts/fuzz.sh "$target" "$fuzz_seconds" >"$log" 2>&1; then
            echo "fuzz $target: $(grep -E '^#[0-9]+' "$log" | tail -n 1)"
            rm -f "$log"
        else
            cat "$log" >&2
            rm -f "$log"
            echo "fuzz $target failed" >&2
            exit 1
        fi
    done
fi
