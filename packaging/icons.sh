#!/usr/bin/env bash
# Draws the icon's PNG sizes in packaging/icons/ from packaging/deposit.svg
# (rsvg-convert: bash scripts/deps.sh --package). Run again after changing
# the drawing; the PNGs are kept in the project, so a build needs no drawing tool.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" deposit.svg -o "icons/deposit-$size.png"
done
