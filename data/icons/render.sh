#!/bin/sh
# Renders the committed PNG icons from fotomanta.svg and fotomanta-gallery.svg. Needs rsvg-convert
# (Debian: librsvg2-bin); the build uses the committed PNGs and does not need it.
set -eu
cd "$(dirname "$0")"
mkdir -p png gallery-png
for size in 16 24 32 48 128; do
    rsvg-convert --width "$size" --height "$size" --output "png/$size.png" fotomanta.svg
    rsvg-convert --width "$size" --height "$size" --output "gallery-png/$size.png" fotomanta-gallery.svg
done
# The browser extension's icons are the gallery window's, at the sizes the browsers ask for.
for size in 16 32 48 128; do
    cp "gallery-png/$size.png" "../../browser/icons/$size.png"
done
