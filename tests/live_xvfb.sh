#!/usr/bin/env bash
# vantorel-live on a real X server, driven as a maker would with keys: paused at a moment,
# jogs by a beat, a bar and a section move the picture's and the sound's position by exactly
# that; an edit to a scene's file changes the picture (the time it took printed); a syntax
# error keeps the picture and the process, and logs the edited file's own line; undoing it
# restores the picture; the still key's PNG equals vantorel-export frame at that time and size.
# The pin key holds the scene's scale (1, .75, .5, .25, then the pace keeper's again), and the
# still's line names it; with a budget no frame can meet, the pace keeper draws at the least
# scale.
# Usage: live_xvfb.sh VANTOREL_LIVE VANTOREL_EXPORT SHADERS_DIR
set -u
live=$(readlink -f "$1")
export_tool=$(readlink -f "$2")
source "$(dirname "$0")/xvfb_common.sh"
status=0
fail() { echo "FAIL: $*"; status=1; }

cp -r "$3" "$work/shaders"
fly="$work/shaders/scenes/mandelbox_fly.glsl"
cp "$fly" "$work/fly.orig"
cd "$work"
# A budget every frame meets: the pace keeper keeps the full size, which the exporter draws.
VANTOREL_FRAME_BUDGET_MS=100000 "$live" 160x90 --shaders "$work/shaders" >"$work/out.txt" 2>"$work/err.txt" &
live_pid=$!

# Waits up to 30 s for a line of the output matching a pattern (extended regex), and prints
# the last such line.
wait_line() {
    for _ in $(seq 300); do
        grep -E "$1" "$work/out.txt" >/dev/null 2>&1 && { grep -E "$1" "$work/out.txt" | tail -n 1; return 0; }
        kill -0 $live_pid 2>/dev/null || break
        sleep 0.1
    done
    return 1
}
lines_now() { wc -l <"$work/out.txt"; }
# A key, then the first line printed after it that matches a pattern (default: any line).
key_line() {
    local before found
    before=$(lines_now)
    xdotool key "$1"
    for _ in $(seq 200); do
        found=$(sed -n "$((before + 1)),\$p" "$work/out.txt" | grep -E -m 1 "${2:-.}")
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.05
    done
    return 1
}
field() { echo "$1" | awk -v name="$2" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'; }
shot() { xwd -silent -id "$id" | xwdtopnm 2>/dev/null | md5sum | cut -d' ' -f1; }

id=$(window_id "vantorel-live")
[ -n "$id" ] || { fail "no window"; report "$work/err.txt"; exit 1; }
wait_line '^vantorel-live: 160x90' >/dev/null || { fail "no start line"; report "$work/err.txt"; exit 1; }
xdotool windowfocus --sync "$id"

# Pause, then jog: the picture's frame and the sound's move by exactly the step.
line=$(key_line space '^pause')
echo "$line" | grep -q ' paused$' || fail "space did not pause: $line"
frame=$(field "$line" frame)
[ "$(field "$line" sound)" = "$frame" ] || fail "paused picture and sound differ: $line"
for step in "Right 18900" "shift+Right 75600" "ctrl+Right 604800" "Left -18900" "shift+Left -75600" "ctrl+Left -604800"; do
    set -- $step
    line=$(key_line "$1" '^(beat|bar|section) ')
    expected=$((frame + $2))
    [ "$(field "$line" frame)" = "$expected" ] || fail "$1 from $frame: $line"
    [ "$(field "$line" sound)" = "$expected" ] || fail "$1 did not move the sound: $line"
    frame=$expected
done
# Pause holds both: half a second later a beat still lands one beat on.
sleep 0.5
line=$(key_line Right '^beat ')
[ "$(field "$line" frame)" = "$((frame + 18900))" ] || fail "the pause did not hold: $line"

# A moment in the mandelbox fly scene (three sections in: demo time 41.56), the panel hidden.
key_line Home '^home' >/dev/null
for _ in 1 2 3; do line=$(key_line ctrl+Right '^section'); done
echo "$line" | grep -q "frame $((3 * 604800)) " || fail "Home and three sections: $line"
# The first frame of a scene waits for its program's machine code (llvmpipe compiles it on
# first use): the picture counts as held once it stays the same for a second.
xdotool key Tab
before=""
for _ in $(seq 60); do
    sleep 1
    now=$(shot)
    [ "$now" = "$before" ] && break
    before=$now
done
sleep 1
[ "$(shot)" = "$before" ] || fail "the paused picture moved"

# An edit: the scene's colours turned over (in the programs with a main of the scene's own,
# not its lamp map pass).
sed -i 's/^void main()/void shown()/' "$fly"
printf '%s\n' '#if !defined(LAMP_MAP_PASS)' 'void main() { shown(); fragColor.rgb = vec3(1.0) - fragColor.rgb; }' '#endif' >>"$fly"
cp "$fly" "$work/fly.inverted"
changed=""
start=$(date +%s.%N)
# The time it took is printed, not judged: on a shared machine a compile can wait seconds
# for a core. The wait is bounded only so that a reload that never comes fails.
for _ in $(seq 600); do
    [ "$(shot)" != "$before" ] && { changed=$(date +%s.%N); break; }
    sleep 0.05
done
[ -n "$changed" ] || fail "the edit did not change the picture within 30 s"
awk -v a="$start" -v b="$changed" 'BEGIN { printf "edit to new picture (by screenshots): %.2f s\n", b - a }'
wait_line 'reload presented' || fail "no reload line"
sleep 0.3
inverted=$(shot)
key_line s '^still' >/dev/null
mv "$work"/vantorel-live-*.png "$work/inverted.png" 2>/dev/null || fail "no still"

# A syntax error on line 3 of the scene's file: logged with that file and line, the
# process lives on, and the frame drawn is still the last good program's.
lines=$(lines_now)
sed -i '3i float broken = ;' "$fly"
wait_line 'build failed' >/dev/null || fail "no build failure reported"
sleep 0.5
sed -n "$((lines + 1)),\$p" "$work/out.txt" | grep -qF "$fly:3(" || { fail "the log does not name $fly:3"; cat "$work/out.txt"; }
kill -0 $live_pid 2>/dev/null || fail "the process ended on a syntax error"
key_line s '^still' >/dev/null
cmp -s <(pngtopnm "$work"/vantorel-live-*.png) <(pngtopnm "$work/inverted.png") || fail "the broken build changed the frame"
rm -f "$work"/vantorel-live-*.png
for _ in $(seq 600); do [ "$(shot)" != "$inverted" ] && break; sleep 0.05; done
[ "$(shot)" != "$inverted" ] || fail "no log over the picture"

# Undone: the picture as it was before the error, and no log over it.
lines=$(lines_now)
cp "$work/fly.inverted" "$fly"
for _ in $(seq 600); do [ "$(shot)" = "$inverted" ] && break; sleep 0.05; done
[ "$(shot)" = "$inverted" ] || fail "undoing the error did not restore the picture"

# The file as it was, and a still against the exporter's frame at the time it prints.
cp "$work/fly.orig" "$fly"
wait_line 'reloaded' >/dev/null
sleep 1
line=$(key_line s '^still')
echo "$line"
time=$(echo "$line" | sed -n 's/.*--time \([^ ]*\) .*/\1/p')
SDL_VIDEODRIVER=offscreen "$export_tool" frame --time "$time" --size 160x90 -o "$work/export.png" \
    || fail "the exporter failed"
cmp -s <(pngtopnm "$work"/vantorel-live-*.png) <(pngtopnm "$work/export.png") || fail "the still differs from the exporter's frame"

# M turns the map light on: the still says so, and equals the exporter's map-light frame; M
# again turns it off.
line=$(key_line m '^light ')
echo "$line" | grep -q '^light map:' || fail "M did not turn the map light on: $line"
sleep 1
rm -f "$work"/vantorel-live-*.png
line=$(key_line s '^still')
echo "$line"
echo "$line" | grep -q -- '--light map' || fail "the still's line does not name the map light: $line"
[ "$(echo "$line" | sed -n 's/.*--time \([^ ]*\) .*/\1/p')" = "$time" ] || fail "the time moved: $line"
SDL_VIDEODRIVER=offscreen "$export_tool" frame --time "$time" --size 160x90 --light map -o "$work/export_map.png" \
    || fail "the exporter failed"
cmp -s <(pngtopnm "$work"/vantorel-live-*.png) <(pngtopnm "$work/export_map.png") || fail "the map-light still differs from the exporter's frame"
cmp -s <(pngtopnm "$work/export_map.png") <(pngtopnm "$work/export.png") && fail "the map light drew the exact light's picture"
line=$(key_line m '^light ')
echo "$line" | grep -q '^light exact:' || fail "M again did not turn the map light off: $line"

# P pins the scale: at 1 the still is the exporter's full-size frame; at .5 its line says
# --scale 0.5 and its scene is drawn smaller (the exporter's --scale frame where it has one);
# after .25, P hands the scale back to the pace keeper.
still_png() {  # still_png NAME: the still key, its line printed, its PNG moved to NAME.png
    rm -f "$work"/vantorel-live-*.png
    line=$(key_line s '^still')
    echo "$line"
    mv "$work"/vantorel-live-*.png "$work/$1.png" 2>/dev/null || fail "no still for $1"
}
line=$(key_line p '^scale ')
echo "$line" | grep -q '^scale pinned 1:' || fail "P did not pin the scale at 1: $line"
sleep 1
still_png pinned1
echo "$line" | grep -q -- '--scale' && fail "a still at scale 1 names a scale: $line"
cmp -s <(pngtopnm "$work/pinned1.png") <(pngtopnm "$work/export.png") || fail "the still pinned at 1 differs from the exporter's frame"
for expected in 0.75 0.5; do
    line=$(key_line p '^scale ')
    echo "$line" | grep -q "^scale pinned $expected:" || fail "P did not pin the scale at $expected: $line"
done
sleep 1
still_png half
echo "$line" | grep -q -- "--size 160x90 --scale 0.5 -o " || fail "the still's line does not name the scale: $line"
cmp -s <(pngtopnm "$work/half.png") <(pngtopnm "$work/export.png") && fail "the still pinned at 0.5 is the full-size picture"
if "$export_tool" frame --help 2>&1 | grep -q -- '--scale'; then
    SDL_VIDEODRIVER=offscreen "$export_tool" frame --time "$time" --size 160x90 --scale 0.5 -o "$work/export_half.png" \
        || fail "the exporter failed at scale 0.5"
    cmp -s <(pngtopnm "$work/half.png") <(pngtopnm "$work/export_half.png") || fail "the still at 0.5 differs from the exporter's frame"
else
    echo "this exporter has no --scale: the still at 0.5 is not compared with it"
fi
line=$(key_line p '^scale ')
echo "$line" | grep -q '^scale pinned 0.25:' || fail "P did not pin the scale at 0.25: $line"
line=$(key_line p '^scale ')
echo "$line" | grep -q '^scale paced:' || fail "P after 0.25 did not hand the scale back: $line"
sleep 1
still_png paced
cmp -s <(pngtopnm "$work/paced.png") <(pngtopnm "$work/export.png") || fail "paced under a budget it meets, the still is not the full-size frame"

# Escape ends it with 0.
xdotool key Escape
ended_code=0
wait_end $live_pid || fail "Escape did not end it"
[ "$ended_code" -eq 0 ] || fail "exit $ended_code after Escape"
[ $status -eq 0 ] || { report "$work/err.txt"; echo "--- its output:"; cat "$work/out.txt"; }

# A budget no frame meets (10 microseconds): playing, the pace keeper goes to the least scale
# within a few frames, and the still's line says so.
mv "$work/out.txt" "$work/out1.txt"
VANTOREL_FRAME_BUDGET_MS=0.01 "$live" 160x90 --shaders "$work/shaders" >"$work/out.txt" 2>"$work/err.txt" &
live_pid=$!
wait_line '^vantorel-live: 160x90' >/dev/null || { fail "no start line under the small budget"; report "$work/err.txt"; exit 1; }
id=$(window_id "vantorel-live")
xdotool windowfocus --sync "$id"
sleep 3
line=$(key_line s '^still')
echo "$line"
echo "$line" | grep -q -- "--size 160x90 --scale 0.25 -o " || fail "under a budget no frame meets, the still is not at scale 0.25: $line"
xdotool key Escape
wait_end $live_pid || fail "Escape did not end the second run"
[ $status -eq 0 ] || { report "$work/err.txt"; echo "--- its output:"; cat "$work/out.txt"; }
exit $status
