#!/bin/sh
# Renders the PNG sizes of the programs' icons from their SVG drawings
# (packaging/icons/*.svg -> packaging/icons/SIZE/NAME.png). The PNGs are kept in the
# repository, so a build needs no renderer; run this after changing a drawing.
# Needs rsvg-convert (librsvg2-bin, installed by scripts/install-deps.sh --test).
set -e
cd "$(dirname "$0")/../packaging/icons"
for svg in *.svg; do
    name=${svg%.svg}
    for size in 16 22 24 32 48 64 128 256; do
        mkdir -p "$size"
        rsvg-convert -w "$size" -h "$size" "$svg" -o "$size/$name.png"
    done
done
