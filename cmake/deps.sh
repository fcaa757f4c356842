# Installs the Debian packages a step needs when any is missing. Sourced by run.sh and test.sh.
# Usage: need_packages PACKAGE...
need_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri
    libpng-dev libfreetype-dev libharfbuzz-dev fontconfig fonts-dejavu-core fonts-dancingscript fonts-ebgaramond
    libx11-dev xfonts-base libavcodec-dev libavformat-dev libswscale-dev libavutil-dev libcli11-dev zip
    libimgui-dev)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev libebur128-dev xvfb xauth xdotool x11-utils x11-apps netpbm wine64
    clang libclang-rt-14-dev unzip file glslang-tools mesa-vulkan-drivers pulseaudio pulseaudio-utils parallel)
# The web build (Emscripten) and the browser its tests drive.
WEB_PACKAGES=(emscripten chromium firefox-esr)
