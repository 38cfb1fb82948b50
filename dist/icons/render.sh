#!/usr/bin/env bash
# Renders the committed PNG icons from the SVGs (needs rsvg-convert from
# librsvg2-bin). The small sizes come from a flag-only drawing: the letters
# would be a smudge at 16 and 32 pixels.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    source=tarvelon.svg
    [ "$size" -le 32 ] && source=tarvelon-small.svg
    rsvg-convert -w "$size" -h "$size" "$source" -o "tarvelon-$size.png"
done
