#!/usr/bin/env bash
# The installed layout: "cmake --install" into a fresh prefix lays out the program, its menu
# entry, icons, palettes and manual page; the entry is valid; the program, moved elsewhere with
# its prefix, still converts (with a bundled palette by name when one is bundled).
# install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cd "$work/prefix"
for f in bin/pictavorn share/applications/pictavorn.desktop share/icons/hicolor/scalable/apps/pictavorn.svg \
         share/icons/hicolor/48x48/apps/pictavorn.png share/icons/hicolor/256x256/apps/pictavorn.png \
         share/man/man1/pictavorn.1; do
    [ -s "$f" ] || fail "$f is missing"
done
[ -x bin/pictavorn ] || fail "bin/pictavorn cannot be run"
[ -d share/pictavorn/palettes ] || fail "share/pictavorn/palettes is missing"
for f in "$source"/resources/palettes/*; do
    [ -e "$f" ] || continue
    cmp -s "$f" "share/pictavorn/palettes/$(basename "$f")" || fail "palette $(basename "$f") not installed"
done

# The menu entry: valid, and naming what the desktop needs.
desktop-file-validate share/applications/pictavorn.desktop || fail "desktop-file-validate"
entry=share/applications/pictavorn.desktop
for line in 'Name=Pictavorn' 'Exec=pictavorn %f' 'Icon=pictavorn' 'Categories=Graphics;2DGraphics;RasterGraphics;'; do
    grep -qxF "$line" "$entry" || fail "$entry lacks $line"
done
grep -q '^Comment=.' "$entry" || fail "$entry lacks a Comment"
grep -q '^MimeType=.*image/jpeg;' "$entry" || fail "$entry lacks the picture types"

# The PNG icons are of their folder's size (width and height from the IHDR chunk).
for side in 48 256; do
    size=$(od -An -tu1 -j16 -N8 "share/icons/hicolor/${side}x${side}/apps/pictavorn.png" | \
           awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
    [ "$size" = "${side}x${side}" ] || fail "the ${side} pixel icon is $size"
done
grep -q '<svg' share/icons/hicolor/scalable/apps/pictavorn.svg || fail "the scalable icon is no SVG"

# The manual page: a man page, with every option of the option table.
head -1 share/man/man1/pictavorn.1 | grep -q '^\.TH PICTAVORN 1' || fail "pictavorn.1 has no title line"
options=$(bin/pictavorn convert --help | sed -n 's/^  --\([a-z0-9-]*\).*/\1/p')
[ -n "$options" ] || fail "convert --help lists no options"
for o in $options; do
    grep -qF "\\fB\\-\\-${o//-/\\-}\\fR" share/man/man1/pictavorn.1 || fail "pictavorn.1 lacks --$o"
done

# Moved elsewhere, the program still runs from its own folder.
mv "$work/prefix" "$work/moved"
cd "$work"
printf 'P5\n32 32\n255\n' > grey.pgm
head -c 1024 /dev/zero | tr '\0' '\200' >> grey.pgm
"$work/moved/bin/pictavorn" convert grey.pgm out.pgm || fail "the installed program does not convert"
head -c 2 out.pgm | grep -q P5 || fail "the installed program wrote no PGM"
for vpl in "$work"/moved/share/pictavorn/palettes/*.vpl; do
    [ -e "$vpl" ] || continue
    name=$(basename "$vpl" .vpl)
    "$work/moved/bin/pictavorn" convert grey.pgm "out-$name.ppm" --chip VIC-II --palette "$name" --colours 2 \
        || fail "the installed program does not find the bundled palette $name"
    [ -s "out-$name.ppm" ] || fail "nothing written with the palette $name"
done
echo "install layout: ok"
