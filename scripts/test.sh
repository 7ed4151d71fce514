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
# The leak checker's own handling of dynamic TLS misreads the block of a library whose TLS glibc
# allocates with the checked malloc, and its tracer dies at exit ("Tracer caught signal 11"):
# leave that block to the ordinary scan, which finds it from the thread's own TLS.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":intercept_tls_get_addr=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
fuzz_seconds=${PICTAVORN_FUZZ_SECONDS:-10}
if [ "$fuzz_seconds" -gt 0 ]; then
    for target in picture script palette commodore output; do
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
