#!/usr/bin/env bash
# release.sh end to end with a small screenshot. Its Linux build (Release, the runtime linked
# in) is its own, in BUILD_DIR/release-linux (built on the first run, then reused); the
# generators are BUILD_DIR's, and so are the Windows and web builds made from them when they
# are given (test.sh makes them before the tests run); otherwise the Windows build is where
# release.sh keeps it and the web build in BUILD_DIR/release-web.
# Each archive holds exactly its files, the Linux programs bring SDL2 and the C++ runtime
# with them, the .nfo is plain ASCII within 80 columns, and a second run gives
# byte-identical archives.
# Usage: release_check.sh SOURCE_DIR BUILD_DIR [WINDOWS_BUILD_DIR WEB_BUILD_DIR] (either may be "")
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() {  # check MESSAGE COMMAND...: counts a failure when the command fails
    local message=$1
    shift
    if ! "$@"; then
        echo "FAIL: $message" >&2
        failures=$((failures + 1))
    fi
}

export RELEASE_LINUX_BUILD="$2/release-linux"
export RELEASE_NATIVE_TOOLS="$2"
[ -n "${3:-}" ] && export RELEASE_WINDOWS_BUILD="$3"
export RELEASE_WEB_BUILD="${4:-$2/release-web}"
export RELEASE_SCREENSHOT_SIZE=64x36
for run in first second; do
    RELEASE_DIST="$scratch/$run" "$source_dir/release.sh" checkrun >"$scratch/$run.log" 2>&1 ||
        { cat "$scratch/$run.log" >&2; echo "FAIL: release.sh ($run run)" >&2; exit 1; }
done
zip_file="$scratch/first/vantorel-checkrun-win64.zip"
tar_file="$scratch/first/vantorel-checkrun-linux-x86_64.tar.gz"
web_file="$scratch/first/vantorel-checkrun-web.zip"

# The show and the maker's kit: the live view with every shader source beside it.
expected_zip="FONTS.txt LICENSE shaders/ vantorel-live.exe vantorel.exe vantorel.nfo vantorel.png "
check "zip contents: $(unzip -Z1 "$zip_file" | grep -v '^shaders/.' | tr '\n' ' ')" \
    test "$(unzip -Z1 "$zip_file" | sed 's|^shaders/.*|shaders/|' | LC_ALL=C sort -u | tr '\n' ' ')" = "$expected_zip"
check "the zip's shaders are not the source tree's" \
    test "$(unzip -Z1 "$zip_file" | sed -n 's|^shaders/||p' | LC_ALL=C sort | tr '\n' ' ')" = \
    "$(cd "$source_dir/shaders" && find . -type f -name '*.glsl' | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')"
check "tar contents: $(tar -tzf "$tar_file" | tr '\n' ' ')" \
    test "$(tar -tzf "$tar_file" | LC_ALL=C sort | tr '\n' ' ')" = "FONTS.txt LICENSE README.md vantorel vantorel-export vantorel.nfo vantorel.png "
check "the archives of two runs differ" cmp -s "$zip_file" "$scratch/second/vantorel-checkrun-win64.zip"
check "the archives of two runs differ" cmp -s "$tar_file" "$scratch/second/vantorel-checkrun-linux-x86_64.tar.gz"
check "web zip contents: $(unzip -Z1 "$web_file" | tr '\n' ' ')" \
    test "$(unzip -Z1 "$web_file" | LC_ALL=C sort | tr '\n' ' ')" = \
    "FONTS.txt LICENSE atlases.rgba.gz index.html vantorel.js vantorel.wasm vantorel_composer.js vantorel_composer.wasm "
check "the archives of two runs differ" cmp -s "$web_file" "$scratch/second/vantorel-checkrun-web.zip"

mkdir "$scratch/linux" "$scratch/win64"
tar -xzf "$tar_file" -C "$scratch/linux"
unzip -q "$zip_file" -d "$scratch/win64"
unzip -q "$web_file" -d "$scratch/web"
# The show loads neither SDL2 nor the C++ runtime at all; the exporter asks for neither
# itself (FFmpeg's libraries, which stay shared, may bring libstdc++ along).
for program in vantorel vantorel-export; do
    libraries=$(ldd "$scratch/linux/$program")
    check "$program loads a library ldd cannot find" bash -c "! grep -q 'not found' <<<'$libraries'"
    check "$program loads SDL2 from the system" bash -c "! grep -q libSDL2 <<<'$libraries'"
    check "$program asks for the C++ runtime" \
        bash -c "! objdump -p '$scratch/linux/$program' | grep -qE 'NEEDED.*(libstdc\+\+|libgcc_s)'"
done
check "vantorel loads the C++ runtime from the system" \
    bash -c "! ldd '$scratch/linux/vantorel' | grep -qE 'libstdc\+\+|libgcc_s'"
for program in vantorel.exe vantorel-live.exe; do
    check "$program is not a Windows program" bash -c "file '$scratch/win64/$program' | grep -q 'PE32+'"
done
check "the zip's mandelbox fly scene differs from the source" \
    cmp -s "$scratch/win64/shaders/scenes/mandelbox_fly.glsl" "$source_dir/shaders/scenes/mandelbox_fly.glsl"
for wasm in vantorel.wasm vantorel_composer.wasm; do
    check "$wasm is not WebAssembly" bash -c "file '$scratch/web/$wasm' | grep -q WebAssembly"
done
# The soundtrack is in the show alone: the Linux download is the Windows one plus little more.
limit=$(( $(stat -c %s "$zip_file") + 5 * 1000 * 1000 ))
check "the Linux archive is over the Windows zip + 5 MB ($(stat -c %s "$tar_file") > $limit bytes)" \
    test "$(stat -c %s "$tar_file")" -le "$limit"
check "release.sh does not state the archives' sizes" \
    grep -qE "vantorel-checkrun-linux-x86_64.tar.gz $(stat -c %s "$tar_file")\$" "$scratch/first.log"
check "the page does not load the show's script" grep -q 'src="vantorel.js"' "$scratch/web/index.html"
for folder in linux win64; do
    nfo="$scratch/$folder/vantorel.nfo"
    check "$folder: the .nfo holds more than plain ASCII" bash -c "! LC_ALL=C grep -q '[^ -~]' '$nfo'"
    check "$folder: the .nfo has lines over 80 columns" awk 'length > 80 { bad = 1 } END { exit bad }' "$nfo"
    check "$folder: the .nfo lacks its title or group" bash -c "grep -q Vantorel '$nfo' && grep -q Kestrane '$nfo'"
    check "$folder: the screenshot is not a 64x36 PNG" \
        bash -c "file '$scratch/$folder/vantorel.png' | grep -q 'PNG image data, 64 x 36'"
done
# The licences go as they are in the tree; the fonts' name each font the atlases are drawn from.
for folder in linux win64 web; do
    check "$folder: LICENSE differs from the tree's" cmp -s "$source_dir/LICENSE" "$scratch/$folder/LICENSE"
    check "$folder: FONTS.txt differs from the tree's" \
        cmp -s "$source_dir/assets/atlas/FONTS.txt" "$scratch/$folder/FONTS.txt"
done
# Every font the atlas maker is built with, by file and package, as its build names them.
fonts=$(sed -n 's/^ *vantorel_atlas_font([A-Z_]* \([^ ]*\) \([^ )]*\)).*/\1 \2/p' "$source_dir/assets/atlas/CMakeLists.txt")
check "no font found in assets/atlas/CMakeLists.txt" test -n "$fonts"
while read -r file package; do
    check "FONTS.txt does not name $file ($package)" \
        bash -c "grep -qF '$file' '$scratch/linux/FONTS.txt' && grep -qF '$package' '$scratch/linux/FONTS.txt'"
done <<<"$fonts"
[ "$failures" -eq 0 ]
