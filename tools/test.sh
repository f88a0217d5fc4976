#!/usr/bin/env bash
# Builds thermstress and runs every test (unit tests of each room and the
# end-to-end runs of the program).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cd build
ctest --output-on-failure -j"$(nproc)"
