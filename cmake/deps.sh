# Installs the Debian packages a step needs when any is missing, as root or through sudo;
# without either it names them in one line and fails. Sourced by run.sh, test.sh and the
# build scripts. Usage: need_packages PACKAGE...
need_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "missing packages (not root, no sudo): as root run apt-get install ${missing[*]}" >&2
            return 1
        fi
        sudo="sudo"
    fi
    echo "installing: ${missing[*]}"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

# The show alone (./run.sh, -DVANTOREL_TOOLS=OFF).
SHOW_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri
    libfreetype-dev libharfbuzz-dev fontconfig fonts-dejavu-core fonts-dancingscript fonts-ebgaramond
    libx11-dev xfonts-base)
# Everything built by default: the show, the tools (vantorel-export, vantorel-live) and what
# release.sh packs with.
BUILD_PACKAGES=("${SHOW_PACKAGES[@]}" libpng-dev libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
    libcli11-dev libimgui-dev zip git)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev libebur128-dev xvfb xauth xdotool x11-utils x11-apps netpbm wine64
    clang libclang-rt-14-dev unzip file glslang-tools mesa-vulkan-drivers pulseaudio pulseaudio-utils parallel
    slurmctld slurmd slurm-client munge ffmpeg iproute2)
# The web build (Emscripten) and the browser its tests drive.
WEB_PACKAGES=(emscripten chromium firefox-esr)
