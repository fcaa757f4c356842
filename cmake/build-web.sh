#!/usr/bin/env bash
# Builds the show for web browsers with Emscripten: build-web/bin/ then holds the page
# (index.html), the show (vantorel.js, vantorel.wasm), the text atlases (atlases.rgba.gz)
# and the composer's Worker (vantorel_composer.js, .wasm). The build-time generators come from a native build
# (configured here if it is not yet, without the test suites).
# Usage: cmake/build-web.sh [NATIVE_BUILD_DIR [WEB_BUILD_DIR]]
#   defaults: build-native-tools and build-web in the source folder
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/cmake/deps.sh"
need_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
native=$(realpath -m "${1:-$root/build-native-tools}")
web=$(realpath -m "${2:-$root/build-web}")
# Debian's emcc finds its JavaScript modules (acorn) only here.
export NODE_PATH=/usr/share/nodejs

if [ -f "$native/CMakeCache.txt" ]; then
    cmake "$native" >/dev/null
else
    cmake -S "$root" -B "$native" -G Ninja -DVANTOREL_TESTS=OFF >/dev/null
fi
cmake --build "$native" -j2 --target glsl_assemble vantorel_composer vantorel_atlas

emcmake cmake -S "$root" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVANTOREL_HOST_TOOLS_DIR="$native/bin" >/dev/null
cmake --build "$web" -j2 --target vantorel vantorel_composer_worker
echo "$web/bin:" $(cd "$web/bin" && ls index.html atlases.rgba.gz vantorel*.js vantorel*.wasm)
