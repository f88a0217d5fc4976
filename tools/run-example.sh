#!/usr/bin/env bash
# Builds thermstress and thermheat and analyses the shipped example, a wall on
# its footing cast in lifts: thermheat fills the temperatures of wall.cpi from
# the heat of hydration (wall.toml), then thermstress computes the stresses.
# The results are written beside the example's input files.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh thermstress thermheat
cd examples/wall
../../build/thermheat wall.toml
../../build/thermstress wall
echo
echo "temperatures: examples/wall/wall.cpi (filled), examples/wall/wall-heat.csv"
echo "results: examples/wall/wall.dis (axial displacements of the top face),"
echo "         examples/wall/wall.scs (joint stresses), examples/wall/wall.sss (bar stresses)"
echo "         examples/wall/wall.sum (run summary), wall.*.csv (tables), wall.pvd (ParaView series);"
echo "         pictures: tools/plot_results.py examples/wall/wall"
