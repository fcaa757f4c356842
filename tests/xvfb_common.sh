# Shared by the X server tests: a private Xvfb display, and finding and typing into windows.
# Sourced; sets DISPLAY and removes the display and $work on exit.
work=$(mktemp -d)
# The server writes its display number once it takes connections: a fixed wait is too
# short on a loaded machine. The number is picked here, away from :0, which a program told
# of no display may still try; one already taken ends that server at once, and another
# number is tried. -noreset: by default the server resets whenever its last client leaves,
# and a client connecting during that reset is refused (seen as a flaky "unable to open
# display" between two runs of the show).
xvfb_pid=""
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 20); do
    : >"$work/display"
    Xvfb ":$((90 + RANDOM % 400))" -displayfd 3 -noreset -screen 0 320x180x24 -nolisten tcp \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
        [ -s "$work/display" ] && break
        kill -0 $xvfb_pid 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$work/display" ] && break
    kill $xvfb_pid 2>/dev/null
done
if ! [ -s "$work/display" ]; then
    echo "Xvfb did not start:"
    cat "$work/xvfb.log"
    exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"
xdpyinfo >/dev/null || { echo "no X server at $DISPLAY"; exit 1; }
unset SDL_VIDEODRIVER

# The id of the first window with this exact title, waiting up to 30 s (start-up is slow on a
# loaded machine); empty if none.
window_id() {
    local title=$1 id=""
    for _ in $(seq 300); do
        id=$(xwininfo -root -tree | grep -F "\"$title\":" | awk '{print $1}' | head -n 1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    echo "$id"
}

# Waits for a window with this exact title, then presses a key in it.
press_in() {
    local title=$1 key=$2 id
    id=$(window_id "$title")
    [ -n "$id" ] || { echo "no window titled '$title'"; return 1; }
    sleep 0.3
    # No window manager runs here: focus the window and type through XTEST.
    xdotool windowfocus --sync "$id"
    xdotool key "$key"
}

# What was on the display and what the show said, for a failure's report.
report() {
    echo "--- windows on the display:"
    xwininfo -root -tree | grep '"' || true
    echo "--- the show's stderr:"
    cat "$1" 2>/dev/null || true
}

# Waits up to 30 s for a process to end; its exit code in $ended_code, 1 if it did not end.
wait_end() {
    local pid=$1
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid"
        wait "$pid"
        return 1
    fi
    wait "$pid"
    ended_code=$?
    return 0
}
