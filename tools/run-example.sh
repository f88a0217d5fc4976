#!/usr/bin/env bash
# Builds thermstress and analyses the shipped example: a wall on its footing
# cast in lifts.  The results are written beside the example's input files.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh thermstress
cd examples/wall
../../build/thermstress wall
echo
echo "results: examples/wall/wall.dis (axial displacements of the top face),"
echo "         examples/wall/wall.scs (joint stresses), examples/wall/wall.sss (bar stresses)"
