#!/usr/bin/env bash
# Sets up, builds and opens the window on the bundled sample picture.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
picture=${1:-resources/samples/hubble.jpg}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    exec xvfb-run -a build/pictavorn "$picture"
fi
exec build/pictavorn "$picture"
