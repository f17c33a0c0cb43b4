#!/usr/bin/env bash
# Draws the PNG icons at every size from vetra.svg (needs rsvg-convert, from
# the package librsvg2-bin). The PNGs are kept in the repository, so a build
# needs neither.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$size"
  rsvg-convert -w "$size" -h "$size" vetra.svg -o "$size/vetra.png"
done
