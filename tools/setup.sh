#!/usr/bin/env bash
# Installs what the build needs when it is missing (Debian packages), then
# configures and builds thermstress and its tests in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
for pkg in g++ cmake make libgtest-dev libeigen3-dev libsuitesparse-dev libopenblas-dev liblapack-dev python3 python3-matplotlib; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
    echo "installing: ${need[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build -j"$(nproc)"
