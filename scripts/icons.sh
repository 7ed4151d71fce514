#!/usr/bin/env bash
# Draws the 48 and 256 pixel icons from resources/icons/pictavorn.svg (run after changing it;
# the pictures are kept in the repository so that the build needs no SVG renderer).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh librsvg2-bin
for side in 48 256; do
    rsvg-convert -w "$side" -h "$side" resources/icons/pictavorn.svg -o "resources/icons/pictavorn-$side.png"
done
