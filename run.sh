#!/usr/bin/env bash
# Builds the show and plays it. Usage: ./run.sh [WxH]
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
# The show alone: no exporter, so none of its libraries. A folder of its own, so that this
# build and test.sh's build/ (everything, other options) never rebuild each other.
need_packages "${SHOW_PACKAGES[@]}"
cmake -S . -B build-show -G Ninja -DVANTOREL_TOOLS=OFF >/dev/null
cmake --build build-show -j2 --target vantorel
exec ./build-show/bin/vantorel "$@"
