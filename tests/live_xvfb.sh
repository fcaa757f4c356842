#!/usr/bin/env bash
# vantorel-live on a real X server, driven as a maker would with keys: paused at a moment,
# jogs by a beat, a bar and a section move the picture's and the sound's position by exactly
# that; an edit to a scene's file changes the picture (the time it took printed); a syntax
# error keeps the picture and the process, and logs the edited file's own line; undoing it
# restores the picture; the still key's PNG equals vantorel-export frame at that time and size.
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
"$live" 160x90 --shaders "$work/shaders" >"$work/out.txt" 2>"$work/err.txt" &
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

# Escape ends it with 0.
xdotool key Escape
ended_code=0
wait_end $live_pid || fail "Escape did not end it"
[ "$ended_code" -eq 0 ] || fail "exit $ended_code after Escape"
[ $status -eq 0 ] || { report "$work/err.txt"; echo "--- its output:"; cat "$work/out.txt"; }
exit $status
