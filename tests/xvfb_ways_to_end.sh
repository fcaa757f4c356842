#!/usr/bin/env bash
# On a real X server, every way of ending the show ends all of it: SIGTERM or SIGINT while
# the "Full screen?" prompt is up end the show and take the prompt with it (SDL shows it from
# a child process), and a window destroyed by another client counts as the viewer closing it.
set -u
show=$1
source "$(dirname "$0")/xvfb_common.sh"
status=0

# A size no other test uses, to find every process of these runs by its command line.
size=61x35

for signal in TERM INT; do
    "$show" $size 2>"$work/err.txt" &
    show_pid=$!
    [ -n "$(window_id "Vantorel by Kestrane")" ] || { echo "no prompt"; report "$work/err.txt"; status=1; }
    kill -$signal $show_pid
    ended_code=0
    wait_end $show_pid || { echo "SIG$signal during the prompt did not end the show"; status=1; }
    [ "$ended_code" -eq 0 ] || { echo "SIG$signal during the prompt: exit $ended_code"; status=1; }
    sleep 0.5
    if pgrep -f -- "$show $size" >/dev/null; then
        echo "SIG$signal during the prompt left a process behind:"
        pgrep -a -f -- "$show $size"
        pkill -9 -f -- "$show $size"
        status=1
    fi
    if xwininfo -root -tree | grep -qF '"Vantorel by Kestrane":'; then
        echo "SIG$signal during the prompt left the prompt on screen"
        status=1
    fi
done

# The prompt answered No, then the show's window destroyed from outside.
"$show" $size 2>"$work/err.txt" &
show_pid=$!
press_in "Vantorel by Kestrane" Escape || { status=1; report "$work/err.txt"; }
id=$(window_id "Vantorel")
if [ -n "$id" ]; then
    sleep 1
    xdotool windowclose "$id"
else
    echo "no show window"
    report "$work/err.txt"
    status=1
fi
ended_code=0
wait_end $show_pid || { echo "a destroyed window did not end the show"; status=1; }
[ "$ended_code" -eq 0 ] || { echo "a destroyed window: exit $ended_code"; cat "$work/err.txt"; status=1; }
exit $status
