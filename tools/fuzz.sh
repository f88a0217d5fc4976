#!/usr/bin/env bash
# Builds the libFuzzer target of the input stage with clang under
# AddressSanitizer and UBSan (build-fuzz/) and runs it for SECONDS seconds
# (default 60) on one core, starting from the seed inputs in fuzz/seeds/
# (the test input sets, each a whole file set).  New inputs that the fuzzer
# finds go to build-fuzz/corpus/ (not kept in git); a crash, a sanitizer
# report or an internal error leaves its input as build-fuzz/crash-* and
# makes the script fail.
#
#   tools/fuzz.sh [SECONDS] [extra libFuzzer options]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true

if ! command -v clang++ >/dev/null 2>&1; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang
fi

cmake -S . -B build-fuzz -DTS_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j2 --target input_stage_fuzz >/dev/null
mkdir -p build-fuzz/corpus
cd build-fuzz
./input_stage_fuzz corpus ../fuzz/seeds -dict=../fuzz/input.dict -max_total_time="$seconds" \
    -max_len=200000 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 "$@"
