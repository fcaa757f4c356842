#!/usr/bin/env bash
# Builds the release archives into dist/:
#   vantorel-VERSION-win64.zip            vantorel.exe, vantorel.nfo, vantorel.png, and the
#                                         maker's kit: vantorel-live.exe with shaders/ beside it
#   vantorel-VERSION-linux-x86_64.tar.gz  vantorel, vantorel-export, the .nfo, the .png, README.md
#   vantorel-VERSION-web.zip              the web build's page, scripts and WebAssembly
# and in each, LICENSE (our code's) and FONTS.txt (the licences of the fonts the text is drawn from).
# Usage: ./release.sh [VERSION]   (default: git describe --always --dirty)
# Prints each archive's path and size in bytes, one a line.
# The archives of one commit come out the same on every run: names sorted, every file
# dated to the commit, owner 0, no gzip name or time, no zip extra fields.
# Environment, for tests and quick runs:
#   RELEASE_LINUX_BUILD      the Linux build folder (default build-release)
#   RELEASE_NATIVE_TOOLS     the generators' native build, for all three (default: the Linux build)
#   RELEASE_WINDOWS_BUILD    the cross-build folder (default build-windows)
#   RELEASE_WEB_BUILD        the web build folder (default build-web)
#   RELEASE_SCREENSHOT_SIZE  the screenshot's size (default 1280x720)
#   RELEASE_DIST             where the archives go (default dist)
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
source cmake/deps.sh
need_packages "${BUILD_PACKAGES[@]}"

version=${1:-$(git describe --always --dirty)}
linux_build=$(realpath -m "${RELEASE_LINUX_BUILD:-build-release}")
native_tools=$(realpath -m "${RELEASE_NATIVE_TOOLS:-$linux_build}")
windows_build=$(realpath -m "${RELEASE_WINDOWS_BUILD:-build-windows}")
web_build=$(realpath -m "${RELEASE_WEB_BUILD:-build-web}")
shot_size=${RELEASE_SCREENSHOT_SIZE:-1280x720}
dist=$(realpath -m "${RELEASE_DIST:-dist}")
stamp=$(git log -1 --format=%ct)
# The moment shown: the sliced spheres at their most colourful, a line of text over them.
shot_time=62

fail() { echo "release: $*" >&2; exit 1; }
case "$version" in
    ''|*/*|.*) fail "bad version '$version'" ;;
esac

# Linux: SDL2 and the C++ runtime linked in (release/static_runtime.cmake). The generators
# are its own, or those of RELEASE_NATIVE_TOOLS when that names another build.
tools_dir=""
[ "$native_tools" != "$linux_build" ] && tools_dir="$native_tools/bin"
cmake -S "$root" -B "$linux_build" -G Ninja -DVANTOREL_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PROJECT_INCLUDE="$root/release/static_runtime.cmake" -DVANTOREL_HOST_TOOLS_DIR="$tools_dir" >/dev/null
cmake --build "$linux_build" -j2 --target vantorel vantorel-export
# Neither program may ask for SDL2 or the C++ runtime itself; FFmpeg's own dependencies
# may still bring libstdc++ into the exporter, as a system FFmpeg would anywhere.
for program in vantorel vantorel-export; do
    if ldd "$linux_build/bin/$program" | grep libSDL2 ||
        objdump -p "$linux_build/bin/$program" | grep -E 'NEEDED.*(libstdc\+\+|libgcc_s)'; then
        fail "$program still loads the libraries above from the system"
    fi
done
if ldd "$linux_build/bin/vantorel" | grep -E 'libstdc\+\+|libgcc_s'; then
    fail "vantorel still loads the libraries above from the system"
fi

cmake/build-windows.sh "$native_tools" "$windows_build"
cmake/build-web.sh "$native_tools" "$web_build"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/win64" "$stage/linux" "$stage/web"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$linux_build/bin/vantorel-export" frame --time "$shot_time" --size "$shot_size" -o "$stage/vantorel.png"

install -m 0755 "$windows_build/bin/vantorel.exe" "$windows_build/bin/vantorel-live.exe" "$stage/win64/"
# The live view reads the shaders folder beside it: the sources, without the build's lists.
(cd "$root/shaders" && find . -type f -name '*.glsl' |
    LC_ALL=C sort | while read -r file; do install -D -m 0644 "$file" "$stage/win64/shaders/$file"; done)
install -m 0755 "$linux_build/bin/vantorel" "$linux_build/bin/vantorel-export" "$stage/linux/"
for folder in win64 linux; do
    install -m 0644 release/vantorel.nfo "$stage/vantorel.png" "$stage/$folder/"
done
install -m 0644 README.md "$stage/linux/README.md"
for folder in win64 linux web; do
    install -m 0644 LICENSE "$stage/$folder/LICENSE"
    install -m 0644 assets/atlas/FONTS.txt "$stage/$folder/FONTS.txt"
done
install -m 0644 "$web_build/bin/index.html" "$web_build/bin/atlases.rgba.gz" "$web_build/bin/vantorel.js" \
    "$web_build/bin/vantorel.wasm" "$web_build/bin/vantorel_composer.js" "$web_build/bin/vantorel_composer.wasm" \
    "$stage/web/"
find "$stage/win64" "$stage/linux" "$stage/web" -exec touch -h -d "@$stamp" {} +

mkdir -p "$dist"
zip_name="vantorel-$version-win64.zip"
tar_name="vantorel-$version-linux-x86_64.tar.gz"
web_name="vantorel-$version-web.zip"
rm -f "$dist/$zip_name" "$dist/$tar_name" "$dist/$web_name"
# zip stores local time: UTC, so the archive does not depend on the machine's zone.
(cd "$stage/win64" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | TZ=UTC zip -X -q -D "$stage/$zip_name" -@)
(cd "$stage/web" && TZ=UTC zip -X -q "$stage/$web_name" $(ls | LC_ALL=C sort))
tar -C "$stage/linux" --sort=name --mtime="@$stamp" --owner=0 --group=0 --numeric-owner \
    -cf - $(cd "$stage/linux" && ls | LC_ALL=C sort) | gzip -n -9 > "$stage/$tar_name"
mv "$stage/$zip_name" "$stage/$tar_name" "$stage/$web_name" "$dist/"
# Each archive with its size in bytes.
for name in "$zip_name" "$tar_name" "$web_name"; do
    echo "$dist/$name $(stat -c %s "$dist/$name")"
done
