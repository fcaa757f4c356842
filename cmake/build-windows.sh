#!/usr/bin/env bash
# Cross-builds the show for 64-bit Windows: one self-contained vantorel.exe.
# The build-time generators come from a native build (configured here if it is not yet,
# without the test suites).
# Usage: cmake/build-windows.sh [NATIVE_BUILD_DIR [WINDOWS_BUILD_DIR]]
#   defaults: build-native-tools and build-windows in the source folder
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/cmake/deps.sh"
need_packages "${BUILD_PACKAGES[@]}" g++-mingw-w64-x86-64
native=$(realpath -m "${1:-$root/build-native-tools}")
windows=$(realpath -m "${2:-$root/build-windows}")

if [ -f "$native/CMakeCache.txt" ]; then
    cmake "$native" >/dev/null
else
    cmake -S "$root" -B "$native" -G Ninja -DVANTOREL_TESTS=OFF >/dev/null
fi
# A native build that takes its generators from another folder has none of its own: that
# folder serves the cross build too.
tools=$(sed -n 's/^VANTOREL_HOST_TOOLS_DIR:PATH=//p' "$native/CMakeCache.txt")
if [ -z "$tools" ]; then
    cmake --build "$native" -j2 --target glsl_assemble vantorel_composer vantorel_atlas
    tools="$native/bin"
fi

cmake -S "$root" -B "$windows" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DVANTOREL_HOST_TOOLS_DIR="$tools" >/dev/null
cmake --build "$windows" -j2 --target vantorel voice_failover_check clock_probe

# Only DLLs that come with every Windows may be imported.
exe="$windows/bin/vantorel.exe"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
extra=$(echo "$dlls" | grep -viE '^(kernel32|user32|gdi32|opengl32|msvcrt)\.dll$' || true)
if [ -n "$extra" ]; then
    echo "vantorel.exe needs DLLs that Windows does not provide:" $extra >&2
    exit 1
fi
echo "$exe imports only:" $dlls
