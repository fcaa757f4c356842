#!/usr/bin/env bash
# Compares two builds of vantorel-export output for output: stills of every target at many
# times (with the map light, a scale and a chosen scene besides), a frame sequence, the
# timeline from arguments and from standard input, the soundtrack, and the exit code of
# each refused command line. Prints the counts and exits 1 on any difference.
#   tests/export_identity.sh OLD_EXPORTER NEW_EXPORTER [WORK_DIR]
set -uo pipefail
old=$1 new=$2 work=${3:-$(mktemp -d)}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
mkdir -p "$work/old" "$work/new"

# 24 demo times: before the sound, across the show (cuts and fades among them), after its end.
times="0 0.42 1.7 5 12.3 20.5 27.43 34.29 41.1428 44 50 63.5 75.2 82.3 96 109.7 123.4 140 150.8 164.6 178.282 185.1 195.9 197"
same=0 differ=0
compare() {  # NAME: the file each exporter wrote under that name
    if cmp -s "$work/old/$1" "$work/new/$1"; then
        same=$((same + 1))
    else
        differ=$((differ + 1))
        echo "differs: $1"
    fi
}
both() {  # NAME ARGS...: runs both exporters with -o into their folders
    local name=$1
    shift
    "$old" "$@" -o "$work/old/$name" 2>/dev/null
    "$new" "$@" -o "$work/new/$name" 2>/dev/null
    compare "$name"
}

for t in $times; do
    for target in final scene glow; do both "frame_${t}_$target.png" frame --time "$t" --size 64x36 --target "$target"; done
    both "frame_${t}_map.png" frame --time "$t" --size 64x36 --light map
    both "frame_${t}_scale.png" frame --time "$t" --size 64x36 --scale 0.5
done
for scene in mandelbox_lights mandelbox_fly spheregrid_lights spherical_slicing_interleave; do
    both "scene_$scene.png" frame --time 30 --size 48x27 --scene "$scene" --scene-time 12.5
done

for which in old new; do
    bin=${!which}
    "$bin" frames --from 40.9 --to 41.6 --fps 10 --size 32x18 -o "$work/$which/frames" 2>/dev/null
    # shellcheck disable=SC2086
    "$bin" timeline $times -0.5 1e-3 >"$work/$which/timeline_args.txt"
    seq -2 0.37 200 | "$bin" timeline >"$work/$which/timeline_stdin.txt"
    "$bin" audio -o "$work/$which/audio.wav"
done
for f in "$work/old/frames"/*; do compare "frames/$(basename "$f")"; done
[ "$(ls "$work/old/frames" | wc -l)" = "$(ls "$work/new/frames" | wc -l)" ] || { differ=$((differ + 1)); echo "frame counts differ"; }
for f in timeline_args.txt timeline_stdin.txt audio.wav; do compare "$f"; done
echo "outputs: $same identical, $differ different"

# The exit code of each refusal of the bad-input table, in the folder of the old outputs.
codes_same=0 codes_differ=0
while IFS= read -r line; do
    [ -z "$line" ] && continue
    # shellcheck disable=SC2086
    "$old" $line >/dev/null 2>&1 </dev/null; a=$?
    # shellcheck disable=SC2086
    "$new" $line >/dev/null 2>&1 </dev/null; b=$?
    if [ "$a" = "$b" ]; then codes_same=$((codes_same + 1)); else codes_differ=$((codes_differ + 1)); echo "exit $a -> $b: $line"; fi
done <<EOT
frame --time 5 --size 64x36 --target nowhere -o $work/bad.png
frame --time 5 --size 0x36 -o $work/bad.png
frame --time 5 --size -64x36 -o $work/bad.png
frame --time 5 --size 64 -o $work/bad.png
frame --time 5 --size 99999999999999999999x36 -o $work/bad.png
frame --time five --size 64x36 -o $work/bad.png
frame --time 1e39 --size 64x36 -o $work/bad.png
frame --time nan --size 64x36 -o $work/bad.png
frame --time 5 --scene no_such_scene --scene-time 3 -o $work/bad.png
frame --time 5 --scene mandelbox_fly -o $work/bad.png
frame --time 5 --size 64x36 --frobnicate 1 -o $work/bad.png
frame 64x36 --time 5 --size 8x8 -o $work/bad.png
frame --time 5 --size 3x8 --target glow -o $work/bad.png
frame --time 5 --size 64x36 --light bogus -o $work/bad.png
frame --time 5 --size 64x36 --light Map -o $work/bad.png
frames --from 0 --to 1 --fps 1 --light shadow -o $work/bad.png
video --to 1 --light -o $work/bad.png
frame --time 5 --size 64x36 --scale 0.2 -o $work/bad.png
frame --time 5 --size 64x36 --scale 1.01 -o $work/bad.png
frame --time 5 --size 64x36 --scale 0 -o $work/bad.png
frame --time 5 --size 64x36 --scale -0.5 -o $work/bad.png
frame --time 5 --size 64x36 --scale nan -o $work/bad.png
frame --time 5 --size 64x36 --scale half -o $work/bad.png
frame --time 5 --size 64x36 --scale 50% -o $work/bad.png
frames --from 0 --to 1 --fps 1 --scale inf -o $work/bad.png
video --to 1 --scale 2 -o $work/bad.png
frames --from 3 --to 1 --fps 1 -o $work/bad.png
frames --from 0 --to 1 --fps 0 -o $work/bad.png
frames --from 0 --to 1e20 --fps 1 -o $work/bad.png
frames --from 0 --to 1 --fps inf -o $work/bad.png
frames --from 0 --to 1e300 --fps 1 -o $work/bad.png
frames junk --from 0 --to 1 --fps 1 -o $work/bad.png
audio junk -o $work/bad.png
atlas c -o $work/bad.png
atlas a b -o $work/bad.png
bench --frames 1 -o $work/bad.png
teleport -o $work/bad.png
bench junk --size 8x8 --frames 1
bench --frames 0
bench --frames 1.5
clock --seconds 0
clock --seconds 3601
clock --seconds -1
clock --seconds nan
clock junk
timeline 12abc
timeline --size 8x8
--help junk
profile --repeat 0
profile --repeat 1001
profile --times 1,,2
profile --times five
profile --scene nowhere
profile --size 160
profile junk
profile --shaders s
profile --frames 3
profile --light map
frames --from 0 --to 1 --fps 1 -o -
bench --light none
light --faces 0
light --faces 2049
light --faces 16,,32
light --faces 16,
light --faces 8x8
light --times 0
light --times 1001
light --scene nowhere
light --repeat 0
light --repeat 1001
light --size 0x9
light --light map
light junk
ab --shaders s --light map
upscale --scale 0.24
upscale --scale 1e9
upscale --scale
upscale --times 0
upscale --times 1001
upscale --scene nowhere
upscale --stills=
upscale --light map
upscale junk
bench --scale 0.5
light --scale 0.5
video --crf 52 -o $work/bad.mp4
video --part 0/2 -o $work/bad.mkv
video --part 3/2 -o $work/bad.mkv
video --part 1/2 -o $work/bad.mp4
video --size 63x36 -o $work/bad.mp4
video --fps 1001 -o $work/bad.mp4
video --from 5 --to 5 -o $work/bad.mp4
video -o $work/bad.avi
video -o -
join -o $work/bad.mkv
ab --shaders s --glow-only maybe
ab --shaders s --times 1,,2
ab

EOT
echo "refusals: $codes_same same exit code, $codes_differ different"
[ "$differ" = 0 ] && [ "$codes_differ" = 0 ]
