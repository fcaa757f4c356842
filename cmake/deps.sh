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
    libcli11-dev libimgui-dev libstb-dev zip git)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev libebur128-dev xvfb xauth xdotool x11-utils x11-apps netpbm wine64
    clang libclang-rt-14-dev unzip file glslang-tools mesa-vulkan-drivers pulseaudio pulseaudio-utils parallel
    slurmctld slurmd slurm-client munge ffmpeg iproute2)
# The web build (Emscripten) and the browser its tests drive.
WEB_PACKAGES=(emscripten chromium firefox-esr)

# Dear ImGui's own sources at the version of the installed libimgui-dev (the package ships
# no core sources for another target, and its backends' sources only with its documentation):
# Debian's source package, fetched with apt-get source from the archive that gave the binary
# package (a deb-src line for it is added when missing), unpacked by dpkg-source, which
# refuses files whose checksums differ from the .dsc's. Kept in DEST_PARENT/imgui-VERSION
# and reused. Prints that folder. Usage: fetch_imgui_source DEST_PARENT
fetch_imgui_source() {
    local parent=$1 version dest
    need_packages libimgui-dev dpkg-dev >&2 || return 1
    version=$(dpkg-query -W -f='${source:Version}' libimgui-dev) || return 1
    dest="$parent/imgui-$version"
    if [ -f "$dest/.unpacked" ]; then
        echo "$dest"
        return 0
    fi
    mkdir -p "$parent"
    local download
    download=$(mktemp -d "$parent/download.XXXXXX")
    chmod 755 "$download"  # apt fetches as its own user
    if ! (cd "$download" && apt-get source --download-only -qq "imgui=$version" >&2 2>/dev/null); then
        # The archive and suite of the installed binary package, as apt-cache madison names
        # them ("URI SUITE/COMPONENT"); its keyring when the system keeps one.
        local origin uri suite component keyring="" sudo=""
        origin=$(apt-cache madison libimgui-dev | awk -F' [|] ' -v v="$(dpkg-query -W -f='${Version}' libimgui-dev)" \
            '$2 == v && $3 ~ / Packages$/ { print $3; exit }')
        uri=${origin%% *}
        suite=$(echo "$origin" | awk '{ print $2 }')
        component=${suite#*/}
        suite=${suite%%/*}
        [ -n "$uri" ] && [ -n "$suite" ] || { echo "no archive found for libimgui-dev $version" >&2; return 1; }
        [ -f /usr/share/keyrings/debian-archive-keyring.gpg ] && keyring="[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] "
        [ "$(id -u)" -ne 0 ] && sudo=sudo
        echo "adding deb-src $uri $suite $component for Dear ImGui's source package" >&2
        echo "deb-src $keyring$uri $suite $component" | $sudo tee /etc/apt/sources.list.d/vantorel-imgui-src.list >/dev/null
        $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq >&2 || return 1
        (cd "$download" && apt-get source --download-only -qq "imgui=$version" >&2) || { rm -rf "$download"; return 1; }
    fi
    # dpkg-source checks every file the .dsc lists against its size and checksums.
    rm -rf "$dest"
    if ! dpkg-source -x "$download"/imgui_*.dsc "$dest" >&2; then
        rm -rf "$download" "$dest"
        echo "the imgui source package does not match its .dsc" >&2
        return 1
    fi
    rm -rf "$download"
    touch "$dest/.unpacked"
    echo "$dest"
}
