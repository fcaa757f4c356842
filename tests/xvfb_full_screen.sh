#!/usr/bin/env bash
# On a real X server, the full-screen prompt answered Yes by a key press: with a size the
# display cannot switch to, the run ends in "window_init()!" and leaves the display as it
# was; with the display's own size, the window covers the screen and Escape ends the run.
set -u
show=$1
source "$(dirname "$0")/xvfb_common.sh"
before=$(xdpyinfo | grep dimensions)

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
[ "$geometry" = "320x180+0+0" ] || { echo "full-screen window at '$geometry'"; report "$work/err2.txt"; status=1; }
sleep 1
press_in "Vantorel" Escape || status=1
ended_code=0
wait_end $show_pid || { echo "Escape did not end the full-screen run"; status=1; }
code=$ended_code
[ "$code" -eq 0 ] || { echo "full-screen run ended with $code"; cat "$work/err2.txt"; status=1; }
[ "$before" = "$(xdpyinfo | grep dimensions)" ] || { echo "display not restored"; status=1; }
exit $status
