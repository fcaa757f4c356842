#!/usr/bin/env bash
# On a real X server, the full-screen prompt answered Yes by a key press: with a size the
# display cannot switch to, the run ends in "window_init()!" and leaves the display as it
# was; with the display's own size, the window covers the screen and Escape ends the run.
set -u
show=$1
work=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT

display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 320x180x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
before=$(xdpyinfo | grep dimensions)

# Wait for a window with this exact title, then press a key in it.
press_in() {
    local title=$1 key=$2 id=""
    for _ in $(seq 100); do
        id=$(xwininfo -root -tree | grep -F "\"$title\":" | awk '{print $1}' | head -n 1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "no window titled '$title'"; return 1; }
    sleep 0.3
    # No window manager runs here: focus the box and type through XTEST.
    xdotool windowfocus --sync "$id"
    xdotool key "$key"
}

unset SDL_VIDEODRIVER
"$show" 1234x567 2>"$work/err.txt" &
show_pid=$!
press_in "Vantorel by Kestrane" Return || { kill $show_pid; exit 1; }
# The failure box waits for the user; dismiss it.
press_in "error" Return || { kill $show_pid; cat "$work/err.txt"; exit 1; }
wait $show_pid
code=$?
after=$(xdpyinfo | grep dimensions)

status=0
grep -q "window_init()!" "$work/err.txt" || { echo "no window_init()! message"; cat "$work/err.txt"; status=1; }
[ "$code" -eq 2 ] || { echo "exit code $code, expected 2"; status=1; }
[ "$before" = "$after" ] || { echo "display changed: $before -> $after"; status=1; }

# The screen's own size: full screen at (0, 0), ended by Escape with exit code 0.
"$show" 320x180 2>"$work/err2.txt" &
show_pid=$!
press_in "Vantorel by Kestrane" Return || { kill $show_pid; exit 1; }
for _ in $(seq 100); do
    geometry=$(xwininfo -root -tree | grep -F '"Vantorel":' | awk '{print $(NF-1)}')
    [ -n "$geometry" ] && break
    sleep 0.1
done
[ "$geometry" = "320x180+0+0" ] || { echo "full-screen window at '$geometry'"; status=1; }
sleep 1
press_in "Vantorel" Escape || status=1
for _ in $(seq 300); do kill -0 $show_pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $show_pid 2>/dev/null; then
    echo "Escape did not end the full-screen run"
    kill $show_pid
    status=1
fi
wait $show_pid
code=$?
[ "$code" -eq 0 ] || { echo "full-screen run ended with $code"; cat "$work/err2.txt"; status=1; }
[ "$before" = "$(xdpyinfo | grep dimensions)" ] || { echo "display not restored"; status=1; }
exit $status
