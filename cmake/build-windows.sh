#!/usr/bin/env bash
# Cross-builds the show for 64-bit Windows: one self-contained vantorel.exe, and the live
# view beside it, vantorel-live.exe, with Dear ImGui compiled from Debian's imgui source
# package (fetched once into the Windows build folder, checked against its .dsc).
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

imgui=$(fetch_imgui_source "$windows/deps")

cmake -S "$root" -B "$windows" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DVANTOREL_HOST_TOOLS_DIR="$tools" -DVANTOREL_IMGUI_SOURCE_DIR="$imgui" >/dev/null
cmake --build "$windows" -j2 --target vantorel voice_failover_check clock_probe vantorel-live

# Only DLLs that come with every Windows may be imported (the live view's panel also takes
# dwmapi.dll, there since Windows Vista).
for exe in "$windows/bin/vantorel.exe" "$windows/bin/vantorel-live.exe"; do
    allowed='kernel32|user32|gdi32|opengl32|msvcrt'
    [ "$(basename "$exe")" = vantorel-live.exe ] && allowed="$allowed|dwmapi"
    dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
    extra=$(echo "$dlls" | grep -viE "^($allowed)\.dll\$" || true)
    if [ -n "$extra" ]; then
        echo "$(basename "$exe") needs DLLs that Windows does not provide:" $extra >&2
        exit 1
    fi
    echo "$exe imports only:" $dlls
done
