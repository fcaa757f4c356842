#!/usr/bin/env bash
# The cross-built vantorel-live.exe under 64-bit Wine on a private Xvfb display, laid out as
# the Windows zip has it (the program with the shaders folder beside it, read by default),
# driven with keys as a maker would:
#   1. It starts on the XAudio2 voice with the shaders beside it, and draws.
#   2. Paused, jogs by a beat move the picture's frame, the clock's and the voice's own
#      position (the frame its buffer starts at plus the samples it played) by exactly the
#      beat. Playing, a jog starts the voice at the jog's frame: the voice reports that frame
#      (less than one mixing update on), not where it was; paused again a second later, the
#      picture and the voice agree. (Wine's null output takes the sound about 1.5 times as
#      fast as real time, so the positions are read from the voice, not timed.)
#   3. A loop of one beat takes the picture and the voice back to its start.
#   4. Held at a moment with the scale pinned at 1, the still key's PNG is the frame that
#      vantorel-export draws at the time its line names (when an exporter is given).
#   5. An edit to a scene's file changes the picture; the time from the save to the new
#      picture is printed (the view's own line, and by screenshots).
#   6. A syntax error keeps the picture (the still key's PNG is the same) and the process,
#      logs the edited file's line and draws the log over the picture; undoing it restores
#      the picture.
#   7. Escape ends it with 0.
#   8. Without any sound output it runs on the system clock (one line says so) and closing
#      the window (Alt+F4) ends it with 0.
# The Wine prefix is made in the test's own temporary folder, or copied from one made before
# (WINE_PREFIX_CACHE, shared with the show's smoke test).
# Needs (Debian): wine64 xvfb xdotool x11-apps netpbm libgl1-mesa-dri
# Usage: live_wine.sh PATH/TO/vantorel-live.exe SHADERS_DIR [VANTOREL_EXPORT]
set -euo pipefail

exe=$(realpath "$1")
shaders=$(realpath "$2")
export_tool=${3:+$(realpath "$3")}
[ -f "$exe" ] || { echo "no executable at $1"; exit 1; }

# On stderr, so that it is seen from inside a command substitution too (which it ends, and
# the script with it).
fail() {
    {
        echo "FAIL: $*"
        echo "--- windows on the display"
        xwininfo -root -children 2>/dev/null | grep '"' || true
        for log in "$work"/*.out "$work"/*.err; do [ -s "$log" ] && { echo "--- $log"; tr -d '\r' <"$log"; }; done
    } >&2
    exit 1
}

wine_screen=640x480x24 wine_work_name=vantorel-live-wine wine_tools=pngtopnm
source "$(dirname "$0")/wine_xvfb.sh"

# The kit as the zip unpacks it.
mkdir "$work/kit"
cp "$exe" "$work/kit/vantorel-live.exe"
cp -r "$shaders" "$work/kit/shaders"
fly="$work/kit/shaders/scenes/mandelbox_fly.glsl"
cp "$fly" "$work/fly.orig"
cd "$work"

live_pid=""
# start NAME ARGUMENTS...: runs the view in the background; its exit code lands in NAME.code.
start() {
    local name=$1
    shift
    (
        set +e
        "$wine" "$work/kit/vantorel-live.exe" "$@" >"$work/$name.out" 2>"$work/$name.err"
        echo $? >"$work/$name.code"
    ) &
    run=$name
}
# Its output so far, without the CR of Windows text lines.
output() { tr -d '\r' <"$work/$run.out"; }
lines_now() { output | wc -l; }
# wait_line PATTERN [SECONDS]: the last line matching, once there is one.
wait_line() {
    for _ in $(seq "$((${2:-60} * 10))"); do
        output | grep -E "$1" >/dev/null && { output | grep -E "$1" | tail -n 1; return 0; }
        [ -s "$work/$run.code" ] && break
        sleep 0.1
    done
    return 1
}
# key_line KEY PATTERN: presses the key, then prints the first line after it that matches.
key_line() {
    local before found
    before=$(lines_now)
    xdotool key "$1"
    for _ in $(seq 300); do
        found=$(output | sed -n "$((before + 1)),\$p" | grep -E -m 1 "$2" || true)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.05
    done
    fail "no line matching '$2' after $1"
}
field() { echo "$1" | awk -v name="$2" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'; }
shot() { xwd -silent -id "$id" | xwdtopnm 2>/dev/null | md5sum | cut -d' ' -f1; }
colours() { xwd -silent -id "$id" | xwdtopnm 2>/dev/null | ppmhist -noheader | grep -c .; }
wait_window() {
    local found
    for _ in $(seq 240); do
        found=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1 || true)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.25
    done
    return 1
}
wait_exit() {  # wait_exit SECONDS: prints the run's exit code once it has ended
    for _ in $(seq "$(($1 * 4))"); do
        [ -s "$work/$run.code" ] && { cat "$work/$run.code"; return 0; }
        sleep 0.25
    done
    return 1
}
# still NAME: the still key; its PNG (written in the working folder) moved to NAME.png.
still() {
    rm -f "$work"/vantorel-live-*.png
    key_line s '^still' >/dev/null
    for _ in $(seq 40); do ls "$work"/vantorel-live-*.png >/dev/null 2>&1 && break; sleep 0.05; done
    mv "$work"/vantorel-live-*.png "$work/$1.png" 2>/dev/null || fail "no still for $1"
}

echo "run 1: the kit's view at 320x180, driven with keys"
start live 320x180
line=$(wait_line '^vantorel-live: 320x180' 120) || fail "no start line"
echo "$line"
echo "$line" | grep -qF "shaders from $(echo "Z:$work/kit/shaders" | tr / '\\')" ||
    fail "the view did not read the shaders beside it: $line"
echo "$line" | grep -q 'sound on xaudio2$' || fail "the XAudio2 voice did not play: $line"
id=$(wait_window vantorel-live) || fail "no window"
xdotool windowfocus "$id" 2>/dev/null || true
sleep 0.3
for _ in $(seq 120); do [ "$(colours)" -gt 1 ] && break; sleep 0.5; done
[ "$(colours)" -gt 1 ] || fail "the window stayed one colour: nothing was drawn"

# Paused, jogs by a beat: the picture, the clock and the voice move by exactly that.
line=$(key_line space '^pause')
echo "$line"
frame=$(field "$line" frame)
[ "$(field "$line" sound)" = "$frame" ] && [ "$(field "$line" voice)" -ge "$((frame - 4410))" ] &&
    [ "$(field "$line" voice)" -le "$((frame + 4410))" ] || fail "paused, picture, clock and voice differ: $line"
for step in "Right 18900" "shift+Right 75600" "Left -18900"; do
    set -- $step
    line=$(key_line "$1" '^(beat|bar|section) ')
    expected=$((frame + $2))
    [ "$(field "$line" frame)" = "$expected" ] && [ "$(field "$line" sound)" = "$expected" ] &&
        [ "$(field "$line" voice)" = "$expected" ] || fail "$1 from $frame, expected $expected: $line"
    frame=$expected
done
echo "paused jogs: picture, clock and voice at $frame"
# Playing, a jog restarts the voice at the jog's frame; a second later, paused again, the
# picture and the voice are together further on.
key_line space '^play' >/dev/null
sleep 1
line=$(key_line Right '^beat on')
echo "$line"
jogged=$(field "$line" frame)
voice=$(field "$line" voice)
[ "$voice" -ge "$jogged" ] && [ "$voice" -le "$((jogged + 4410))" ] ||
    fail "playing, the voice does not play from the jog's frame $jogged: $line"
sleep 1
line=$(key_line space '^pause')
echo "$line"
frame=$(field "$line" frame)
voice=$(field "$line" voice)
[ "$frame" -gt "$jogged" ] || fail "the picture did not move on after the jog: $line"
[ "$voice" -ge "$((frame - 4410))" ] && [ "$voice" -le "$((frame + 4410))" ] ||
    fail "playing on from the jog, picture and voice parted: $line"

# A loop of one beat (I here, O a beat on): at its end (where O leaves the paused view, and
# again once played there) the picture and the voice go back to its start; L turns it off.
loop_in=$(field "$(key_line i '^loop in')" frame)
key_line Right '^beat on' >/dev/null
line=$(key_line o '^loop:')
[ "$(field "$line" frame)" = "$loop_in" ] || fail "O at the loop's end did not take the view back to $loop_in: $line"
line=$(key_line space '^loop:')
echo "$line"
voice=$(field "$line" voice)
[ "$(field "$line" frame)" = "$loop_in" ] && [ "$voice" -ge "$loop_in" ] && [ "$voice" -le "$((loop_in + 4410))" ] ||
    fail "at the loop's end, picture and voice did not go back to $loop_in: $line"
key_line l '^loop off' >/dev/null
key_line space '^pause' >/dev/null

# A moment in the mandelbox fly scene (three sections in), the panel hidden, the scale
# pinned at 1, held still.
key_line Home '^home' >/dev/null
for _ in 1 2 3; do line=$(key_line ctrl+Right '^section'); done
echo "$line" | grep -q "frame $((3 * 604800)) " || fail "Home and three sections: $line"
xdotool key Tab
key_line p '^scale pinned 1:' >/dev/null
before=""
for _ in $(seq 60); do
    sleep 1
    now=$(shot)
    [ "$now" = "$before" ] && break
    before=$now
done
if [ -n "$export_tool" ]; then
    rm -f "$work"/vantorel-live-*.png
    line=$(key_line s '^still')
    echo "$line"
    for _ in $(seq 40); do ls "$work"/vantorel-live-*.png >/dev/null 2>&1 && break; sleep 0.05; done
    time=$(echo "$line" | sed -n 's/.*--time \([^ ]*\) .*/\1/p')
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$export_tool" frame --time "$time" --size 320x180 \
        -o "$work/export.png" || fail "the exporter failed"
    cmp -s <(pngtopnm "$work"/vantorel-live-*.png) <(pngtopnm "$work/export.png") ||
        fail "the still differs from the exporter's frame at $time"
fi

# An edit: the scene's colours turned over.
sed -i 's/^void main()/void shown()/' "$fly"
printf '%s\n' '#if !defined(LAMP_MAP_PASS)' 'void main() { shown(); fragColor.rgb = vec3(1.0) - fragColor.rgb; }' '#endif' >>"$fly"
cp "$fly" "$work/fly.inverted"
start_s=$(date +%s.%N)
changed=""
for _ in $(seq 600); do
    [ "$(shot)" != "$before" ] && { changed=$(date +%s.%N); break; }
    sleep 0.05
done
[ -n "$changed" ] || fail "the edit did not change the picture within 30 s"
awk -v a="$start_s" -v b="$changed" 'BEGIN { printf "edit to new picture (by screenshots): %.2f s\n", b - a }'
wait_line 'reload presented' 30 || fail "no reload line"
sleep 0.5
inverted=$(shot)
still inverted

# A syntax error on line 3: the file's line logged, the process alive, the frame kept, the
# log drawn over it.
lines=$(lines_now)
sed -i '3i float broken = ;' "$fly"
wait_line 'build failed' 30 >/dev/null || fail "no build failure reported"
sleep 0.5
output | sed -n "$((lines + 1)),\$p" | grep -q 'mandelbox_fly.glsl:3(' || fail "the log does not name mandelbox_fly.glsl:3"
[ -s "$work/live.code" ] && fail "the process ended on a syntax error"
still broken
cmp -s <(pngtopnm "$work/broken.png") <(pngtopnm "$work/inverted.png") || fail "the broken build changed the frame"
for _ in $(seq 200); do [ "$(shot)" != "$inverted" ] && break; sleep 0.05; done
[ "$(shot)" != "$inverted" ] || fail "no log over the picture"

# Undone: the picture as before the error.
cp "$work/fly.inverted" "$fly"
for _ in $(seq 600); do [ "$(shot)" = "$inverted" ] && break; sleep 0.05; done
[ "$(shot)" = "$inverted" ] || fail "undoing the error did not restore the picture"
output | grep 'reload presented' | sed 's/^/  /'

xdotool key Escape
code=$(wait_exit 60) || fail "Escape did not end it"
[ "$code" -eq 0 ] || fail "exit code $code after Escape, expected 0"
echo "run 1 passed"

echo "run 2: no sound output at all, closed with Alt+F4"
rm -f "$HOME/.asoundrc"
: >"$work/alsa.conf"
export ALSA_CONFIG_PATH="$work/alsa.conf"
start silent 320x180
line=$(wait_line '^vantorel-live: 320x180' 120) || fail "no start line without a sound output"
echo "$line" | grep -q 'sound on none$' || fail "not on the system clock without a sound output: $line"
grep -q 'no XAudio2 voice (no sound output device)' "$work/silent.err" || fail "no line saying the view runs silent"
id=$(wait_window vantorel-live) || fail "no window without a sound output"
for _ in $(seq 120); do [ "$(colours)" -gt 1 ] && break; sleep 0.5; done
[ "$(colours)" -gt 1 ] || fail "nothing was drawn without a sound output"
xdotool windowfocus "$id" 2>/dev/null || true
sleep 0.3
xdotool key alt+F4
code=$(wait_exit 60) || fail "closing the window did not end it"
[ "$code" -eq 0 ] || fail "exit code $code after closing, expected 0"
echo "run 2 passed"
