#!/usr/bin/env bash
# Draws the pictures of the README from the small demo tree in docs/demo:
#   docs/pictures.sh [path of velmora-chart]
set -euo pipefail
docs=$(cd "$(dirname "$0")" && pwd)
chart=${1:-velmora-chart}
cd "$docs"
"$chart" ancestors 7 "Zoë Müller" --generations 4 --dpi 60 --data demo -o ancestors.png
"$chart" descendants 7 "John Smith" --dpi 60 --data demo -o descendants.png
"$chart" fan 7 "Zoë Müller" --generations 4 --degrees 270 --dpi 60 --data demo -o fan.png
"$chart" fan 7 "John Smith" --descendants --degrees 360 --dpi 60 --data demo -o descendant-fan.png
