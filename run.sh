#!/usr/bin/env bash
# Builds the show and plays it. Usage: ./run.sh [WxH]
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
need_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DVANTOREL_TESTS=OFF >/dev/null
cmake --build build -j2 --target vantorel
exec ./build/bin/vantorel "$@"
