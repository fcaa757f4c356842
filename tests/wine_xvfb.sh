# Shared by the Wine tests: the tools they need, a temporary folder ($work), a private Xvfb
# display, and a Wine prefix of their own (made, or copied from WINE_PREFIX_CACHE). Sourced
# after the caller sets wine_screen (the display's WxHxD), wine_work_name and wine_tools
# (extra tools it needs) and defines fail(); on exit, ends only what it started.
find_tool() {
    local name
    for name in "$@"; do
        if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return 0; fi
    done
    echo "missing tool: $1" >&2
    return 1
}
wine=$(find_tool wine64 /usr/lib/wine/wine64 wine)
# The server of the same Wine as the loader, which Debian keeps beside it.
wineserver="$(dirname "$(realpath "$wine")")/wineserver"
[ -x "$wineserver" ] || wineserver=$(find_tool wineserver)
for tool in Xvfb xdotool xwd xwdtopnm ppmhist $wine_tools; do find_tool "$tool" >/dev/null; done

work=$(mktemp -d "${TMPDIR:-/tmp}/$wine_work_name.XXXXXX")
xvfb_pid=""
wine_cleanup() {
    # Ends only what this test started: the processes of its own prefix, its X server.
    WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap wine_cleanup EXIT

# A display of our own; Xvfb picks a free number and writes it to fd 3. -noreset keeps it
# taking connections between clients (a reset refuses them for a moment).
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 "$wine_screen" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

export HOME="$work/home" WINEPREFIX="$work/prefix" WINEDEBUG=-all
# No Mono or Gecko installers, no desktop menu entries.
base_overrides="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDLLOVERRIDES="$base_overrides"
mkdir -p "$HOME"
# An ALSA sink that discards the sound: Wine's XAudio2 needs an audio endpoint (without
# one it faults inside CreateMasteringVoice instead of returning an error).
printf 'pcm.!default {\n    type null\n}\n' >"$HOME/.asoundrc"

# wineboot takes half a minute: with WINE_PREFIX_CACHE set (CTest sets it in the build
# folder), it runs once per Wine version, and each run starts from a copy of that prefix.
make_prefix() {  # make_prefix FOLDER HOME
    WINEPREFIX="$1" HOME="$2" "$wine" wineboot --init >"$work/wineboot.log" 2>&1 &&
        WINEPREFIX="$1" "$wineserver" -w || fail "wineboot failed"
}
if [ -n "${WINE_PREFIX_CACHE:-}" ]; then
    cached="$WINE_PREFIX_CACHE/$("$wine" --version | tr -c 'A-Za-z0-9.\n' _)"
    if [ ! -d "$cached" ]; then
        echo "setting up the Wine prefix to copy from"
        # Its folders (Desktop, Documents, ...) link to a home that stays beside it.
        mkdir -p "$WINE_PREFIX_CACHE/home"
        make_prefix "$cached.$$" "$WINE_PREFIX_CACHE/home"
        mv -T "$cached.$$" "$cached" 2>/dev/null || rm -rf "$cached.$$"
    fi
    cp -a "$cached" "$WINEPREFIX"
else
    echo "setting up the Wine prefix"
    make_prefix "$WINEPREFIX" "$HOME"
fi
