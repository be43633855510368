#!/usr/bin/env bash
# Renders the program's icon from quorv.svg into the PNG sizes that are installed.
set -euo pipefail
cd "$(dirname "$0")"
for size in 32 48 128; do
  convert -background none -density 300 quorv.svg -resize "${size}x${size}" -depth 8 "quorv-${size}.png"
done
