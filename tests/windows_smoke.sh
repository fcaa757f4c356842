#!/usr/bin/env bash
# Smoke test of the cross-built vantorel.exe under 64-bit Wine on a private Xvfb display
# with Mesa's software OpenGL.
#   1. The full-screen prompt is answered No by a key press; frames are presented (the
#      window's picture is not uniform, and it changes as the soundtrack plays); Escape
#      ends the run with exit code 0; the XAudio2 voice played (no fallback line).
#      The voice, told of a critical error as the engine would tell it, hands over to the
#      system clock without a jump (voice_failover_check.exe, beside the show).
#      The clock probe of `vantorel-export clock`, over the XAudio2 voice (clock_probe.exe,
#      beside the show): no step backwards, no standing still between updates. Wine's null
#      ALSA output takes the sound about 1.5 times as fast as real time, so advanced_s is
#      not compared with wall_s here.
#   2. A size whose scene target cannot be completed (0x0) closes the window, shows the
#      "error" box and, once it is dismissed, ends with the framebuffer exit code 5. Wine's
#      XAudio2 is switched off here, so the fallback clock announces itself on stderr.
#   3. No sound output at all (no ALSA device): the fallback line, frames presented,
#      Escape, exit code 0.
#   4. Closing the window (Alt+F4) ends the run with exit code 0.
# Each run that ends with Escape or closing writes the end-of-run line on stderr, once:
# "vantorel: N frames, median X ms, scale A-B", with ", map light" when that light was drawn.
# The Wine prefix is made in the test's own temporary folder, inside the test's time, or
# copied there from one made before (WINE_PREFIX_CACHE).
# Needs (Debian): wine64 xvfb xdotool x11-apps netpbm libgl1-mesa-dri
# Usage: windows_smoke.sh PATH/TO/vantorel.exe
set -euo pipefail

exe=$(realpath "$1")
[ -f "$exe" ] || { echo "no executable at $1"; exit 1; }

fail() {
    echo "FAIL: $*"
    echo "--- windows on the display"
    xwininfo -root -children 2>/dev/null | grep '"' || true
    for log in "$work"/*.err; do [ -s "$log" ] && { echo "--- $log"; cat "$log"; }; done
    exit 1
}

wine_screen=1024x768x24 wine_work_name=vantorel-wine wine_tools=""
source "$(dirname "$0")/wine_xvfb.sh"

# wait_window PATTERN SECONDS: prints the id of the first window whose name matches.
wait_window() {
    local id
    for _ in $(seq "$(($2 * 4))"); do
        id=$(xdotool search --name "$1" 2>/dev/null | head -n1) && [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.25
    done
    return 1
}

# press WINDOW KEY: gives the window the keyboard focus and presses the key.
press() {
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.3
    xdotool key "$2"
}

# wait_exit CODE_FILE SECONDS: waits for the run to end and prints its exit code.
wait_exit() {
    local code_file=$1 seconds=$2
    for _ in $(seq "$((seconds * 4))"); do
        [ -s "$code_file" ] && { cat "$code_file"; return 0; }
        sleep 0.25
    done
    return 1
}

# start NAME ARGUMENTS...: runs the exe in the background; its exit code lands in NAME.code.
start() {
    local name=$1
    shift
    (
        set +e  # a non-zero exit code is a result here, not a failure of the script
        "$wine" "$exe" "$@" >"$work/$name.out" 2>"$work/$name.err"
        echo $? >"$work/$name.code"
    ) &
}

# dismiss WINDOW NAME KEY: presses the key in the window until no window of that name is left.
dismiss() {
    for _ in 1 2 3 4 5; do
        press "$1" "$3"
        sleep 1
        xdotool search --name "$2" >/dev/null 2>&1 || return 0
    done
    return 1
}

# answer_prompt_no: finds the full-screen prompt and answers No with the N key.
answer_prompt_no() {
    local prompt
    prompt=$(wait_window '^Vantorel by Kestrane$' 120) || fail "no full-screen prompt"
    dismiss "$prompt" '^Vantorel by Kestrane$' n || fail "the prompt did not take the key press"
}

# picture WINDOW FILE: the window's pixels as a PPM file.
picture() {
    xwd -silent -id "$1" | xwdtopnm >"$2" 2>/dev/null
}
colour_count() { ppmhist -noheader "$1" | grep -c .; }

# wait_frame WINDOW FILE: waits up to a minute for a picture with more than one colour (before
# any frame the window is one colour) and leaves it in FILE; fails if none comes.
wait_frame() {
    for _ in $(seq 120); do
        picture "$1" "$2" || fail "could not capture the demo window"
        [ "$(colour_count "$2")" -gt 1 ] && return 0
        sleep 0.5
    done
    return 1
}

# end_line NAME: the run's end-of-run line (without the CR of a Windows text line) in $line;
# fails unless there is exactly one, in its form, with frames drawn and the smaller scale first.
end_line() {
    local lines
    lines=$(tr -d '\r' <"$work/$1.err" | grep '^vantorel: [0-9]* frames' || true)
    [ "$(echo "$lines" | grep -c .)" -eq 1 ] || fail "$1: not one end-of-run line on stderr: '$lines'"
    line=$lines
    echo "$line" | grep -Eq '^vantorel: [1-9][0-9]* frames, median [0-9]+\.[0-9] ms, scale [01]\.[0-9]{2}-[01]\.[0-9]{2}(, map light)?$' ||
        fail "$1: the end-of-run line is not in its form: $line"
    echo "$line" | awk '{ split($8, s, "-"); if (!(s[1] + 0 >= 0.25 && s[1] + 0 <= s[2] + 0 && s[2] + 0 <= 1)) exit 1 }' ||
        fail "$1: the scales of the end-of-run line are out of order or range: $line"
}

echo "run 1: windowed show, Escape"
start show 64x36
answer_prompt_no
window=$(wait_window '^Vantorel$' 60) || fail "no demo window after answering No"

wait_frame "$window" "$work/first.ppm" || fail "the demo window stayed uniform: no frame was presented"
# The soundtrack drives the picture: a few seconds on, it has moved.
sleep 3
picture "$window" "$work/later.ppm"
cmp -s "$work/first.ppm" "$work/later.ppm" && fail "the picture did not change in 3 seconds"

press "$window" Escape
code=$(wait_exit "$work/show.code" 60) || fail "the show did not end after Escape"
[ "$code" -eq 0 ] || fail "the show ended with exit code $code after Escape, expected 0"
grep -q 'no XAudio2 voice' "$work/show.err" && fail "the XAudio2 voice did not play"
end_line show
echo "run 1 passed: $(colour_count "$work/first.ppm") colours, exit code 0; $line"

echo "run 1b: the voice told of a critical error hands over to the system clock"
check="$(dirname "$exe")/voice_failover_check.exe"
[ -f "$check" ] || fail "no voice_failover_check.exe beside the show"
"$wine" "$check" >"$work/failover.out" 2>"$work/failover.err" || { cat "$work/failover.out"; fail "the voice failover check failed"; }
cat "$work/failover.out"
[ "$(grep -c 'the sound device failed' "$work/failover.err")" -eq 1 ] || fail "the failover was not said once on stderr"

echo "run 1c: the clock probe over the XAudio2 voice"
probe="$(dirname "$exe")/clock_probe.exe"
[ -f "$probe" ] || fail "no clock_probe.exe beside the show"
"$wine" "$probe" 3 >"$work/probe.out" 2>"$work/probe.err" || fail "the clock probe failed"
tr -d '\r' <"$work/probe.out" >"$work/probe.txt"  # a Windows program's text lines end in CR LF
cat "$work/probe.txt"
probe_value() { awk -v k="$1" '$1 == k { print $2 }' "$work/probe.txt"; }
[ "$(probe_value driver)" = xaudio2 ] || fail "the clock probe did not play through XAudio2"
[ "$(probe_value backward_steps)" = 0 ] || fail "the demo time went backwards"
# Wine's engine runs three 10 ms passes at once, every 20 ms: the count itself stands
# still for 20 ms or more between its 29 ms jumps. Smoothed, it moves between them. (Its
# jumps are not bounded here: with an output that takes the sound 1.5 times as fast, a
# step exceeds its wall time by half the time between two reads, which the load of a
# shared machine stretches.)
awk -v s="$(probe_value longest_stall_ms)" 'BEGIN { exit !(s < 15) }' || fail "the demo time stood still between updates"

echo "run 2: a size whose scene target cannot be completed, without XAudio2"
export WINEDLLOVERRIDES="$base_overrides;xaudio2_9=d"
start framebuffer 0x0
answer_prompt_no
box=$(wait_window '^error$' 120) || fail "no error box"
# The window is torn down before the box is shown.
xdotool search --name '^Vantorel$' >/dev/null 2>&1 && fail "the demo window is still open under the box"
painted=""
for _ in $(seq 40); do
    if picture "$box" "$work/box.ppm" 2>/dev/null && [ "$(colour_count "$work/box.ppm")" -gt 1 ]; then
        painted=yes
        break
    fi
    sleep 0.25
done
[ -n "$painted" ] || fail "the error box was never painted"
# The box waits for the viewer: neither it nor the run ends on its own.
sleep 2
[ -s "$work/framebuffer.code" ] && fail "the run ended before the box was dismissed"
xdotool search --name '^error$' >/dev/null 2>&1 || fail "the error box closed by itself"
dismiss "$box" '^error$' Return || fail "the error box did not take the key press"
code=$(wait_exit "$work/framebuffer.code" 60) || fail "the run did not end after the box was dismissed"
[ "$code" -eq 5 ] || fail "exit code $code after the framebuffer failure, expected 5"
grep -q 'no XAudio2 voice' "$work/framebuffer.err" || fail "the fallback clock did not announce itself"
echo "run 2 passed: error box, exit code 5"

echo "run 3: no sound output at all, not even a null sink"
export WINEDLLOVERRIDES="$base_overrides"
rm -f "$HOME/.asoundrc"
# An empty ALSA configuration: no default device whatever the machine has.
: >"$work/alsa.conf"
export ALSA_CONFIG_PATH="$work/alsa.conf"
start silent 64x36
answer_prompt_no
window=$(wait_window '^Vantorel$' 60) || fail "no demo window without a sound output"
wait_frame "$window" "$work/silent.ppm" || fail "no frame was presented without a sound output"
press "$window" Escape
code=$(wait_exit "$work/silent.code" 60) || fail "the silent show did not end after Escape"
[ "$code" -eq 0 ] || fail "the silent show ended with exit code $code, expected 0"
grep -q 'no XAudio2 voice (no sound output device)' "$work/silent.err" || fail "no fallback line without a sound output"
end_line silent
echo "run 3 passed: silent on the system clock, exit code 0; $line"

echo "run 4: closing the window"
start closed 64x36
answer_prompt_no
window=$(wait_window '^Vantorel$' 60) || fail "no demo window for the closing run"
wait_frame "$window" "$work/closed.ppm" || fail "no frame was presented before closing"
# No window manager runs here: Alt+F4 is the window's own system command to close.
press "$window" alt+F4
code=$(wait_exit "$work/closed.code" 60) || fail "the show did not end after Alt+F4"
[ "$code" -eq 0 ] || fail "the show ended with exit code $code after closing, expected 0"
end_line closed
echo "run 4 passed: closed, exit code 0; $line"
