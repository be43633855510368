#!/usr/bin/env bash
# Renders the program's icon from quorv.svg into the PNG sizes that are installed, and packs
# them (with a 16-pixel copy) into quorv.ico for the Windows executable.
set -euo pipefail
cd "$(dirname "$0")"
for size in 32 48 128; do
  convert -background none -density 300 quorv.svg -resize "${size}x${size}" -depth 8 "quorv-${size}.png"
done
convert \( quorv-32.png -resize 16x16 \) quorv-32.png quorv-48.png quorv-128.png quorv.ico
