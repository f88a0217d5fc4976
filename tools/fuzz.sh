#!/usr/bin/env bash
# Builds the libFuzzer target of the input stage in the sanitizer build
# (clang, AddressSanitizer and UBSan, build-asan/) and runs it for SECONDS
# seconds (default 60) on one core.  It starts from the seed inputs in
# fuzz/seeds/ (whole input sets: the test and reference sets and the
# example, see fuzz/input_stage_fuzz.cpp) and from what earlier runs found
# (build-asan/fuzz-corpus/, not kept in git).  A crash, a sanitizer report,
# an internal error or a hang leaves its input as build-asan/fuzz-crash-*
# (or -timeout-*) and makes the script fail.
#
#   tools/fuzz.sh [SECONDS] [more libFuzzer options]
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

cmake -S . -B build-asan -DTS_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-asan -j2 --target input_stage_fuzz >/dev/null
mkdir -p build-asan/fuzz-corpus
cd build-asan
# -close_fd_mask=2: the warnings of the input stage stay out of the log;
# libFuzzer's and the sanitizers' reports still show.
./input_stage_fuzz fuzz-corpus ../fuzz/seeds -dict=../fuzz/input.dict -max_total_time="$seconds" \
    -max_len=200000 -timeout=20 -rss_limit_mb=4096 -close_fd_mask=2 -artifact_prefix=fuzz- \
    -print_final_stats=1 "$@"
