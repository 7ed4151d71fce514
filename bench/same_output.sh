#!/usr/bin/env bash
# Proves that a speed change left the results alone: converts pictures with a range of settings
# (the samples, a small JPEG and large PNGs of every kind, Best) with two builds of the program and compares every file each writes (output, raw planes,
# preview), its printed report and its exit status. Run from the repository's root:
#   bench/same_output.sh OLD_PROGRAM NEW_PROGRAM [SAMPLES_DIR]
# Exit status 1 when any case differs.
set -uo pipefail
old=$1
new=$2
samples=${3:-resources/samples}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

build=$(dirname "$new")
"$build/bench/make_photo" "$work/small.jpg" 320 200 resources/samples/hubble.jpg
# Large PNGs of every kind the row decoders tell apart, decoded on threads.
for kind in 8 16 grey grey16 alpha alpha16; do
    "$build/bench/make_photo" "$work/large-$kind.png" 2000 1500 resources/samples/hubble.jpg $kind 2> /dev/null
done
cases=0
differ=0
while read -r picture output options; do
    [ -f "$picture" ] || picture=$samples/$picture
    [ -f "$picture" ] || continue
    for side in old new; do
        rm -rf "${work:?}/$side"
        mkdir "$work/$side"
        # shellcheck disable=SC2086
        "${!side}" convert "$picture" "$work/$side/$output" $options --dump "$work/$side/w.yuv" \
            --preview "$work/$side/p.png" --report > "$work/$side/printed" 2>&1
        echo $? > "$work/$side/status"
        sed -i "s|$work/$side|DIR|g" "$work/$side/printed"
    done
    cases=$((cases + 1))
    if diff -r "$work/old" "$work/new" > /dev/null; then
        echo "same (exit $(cat "$work/new/status")): $(basename "$picture") $output $options"
    else
        echo "DIFFERENT: $(basename "$picture") $output $options"
        differ=$((differ + 1))
    fi
done <<LIST
$work/small.jpg o.koa --chip VIC-II --cell 4x8 --size 40x25 --colours 4
$work/small.jpg o.dd --chip VIC-II --cell 8x8 --size 40x25 --colours 2
hubble.jpg o.koa --chip VIC-II --cell 4x8 --size 40x25 --colours 3
hubble.jpg o.koa --chip VIC-II --cell 4x8 --size 40x25 --colours 4 --background auto
hubble.jpg o.ppm --chip TED --dither --strengths 0,0,0 --size 40x25
hubble.jpg o.ppm --chip VIC-II --size 40x25 --clusters 64
horse.png o.ppm --chip VDC --colours 2 --size 40x25
horse.png o.vdc --format vdc-graphic8 --chip VDC --colours 2 --size 40x25
horse.png o.ppm --chip TED --dither --size 40x25
camera.pgm o.bmp --chip VIC-I --size 30x20 --dither
camera.pgm o.pgm --grey --size 32x32
camera.pgm o.ppm --chip VIC-II --cell 8x8 --size 40x25 --clusters 128 --fast
$work/small.jpg o.bmp --chip VDC --colours 2 --size 40x25 --strengths 50,50,50
$work/small.jpg o.ppm --chip VDC --dither --size 80x50
$work/large-8.png o.koa
$work/large-8.png o.ppm --size 40x25 --crop 101,333,7,250
$work/large-8.png o.ppm --size 250x187 --cell 8x8
$work/large-16.png o.koa
$work/large-16.png o.ppm --size 40x25 --crop 0,1001,499,3
$work/large-grey.png o.pgm --grey --size 40x25
$work/large-grey16.png o.koa
$work/large-alpha.png o.koa
$work/large-alpha16.png o.ppm --size 60x40 --crop 3,5,7,9
$work/small.jpg o.koa --quality best
$work/small.jpg o.dd --quality best
hubble.jpg o.koa --quality best --dither-mode ordered --background 6
$work/small.jpg o.fli --quality best
$work/small.jpg o.bml --quality best
$work/small.jpg o.afl --quality best
LIST
echo "$cases cases, $differ different"
[ "$differ" -eq 0 ]
