#!/usr/bin/env bash
# Builds the show and plays it. Usage: ./run.sh [WxH]
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
# The show alone: no exporter, so none of its libraries.
need_packages "${SHOW_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DVANTOREL_TESTS=OFF -DVANTOREL_TOOLS=OFF >/dev/null
cmake --build build -j2 --target vantorel
exec ./build/bin/vantorel "$@"
