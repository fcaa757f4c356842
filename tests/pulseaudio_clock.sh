#!/usr/bin/env bash
# `vantorel-export clock` on PulseAudio: a daemon of the test's own (its own runtime and
# home folders, so no desktop's server is touched) with a null sink, played to through
# SDL's pulseaudio driver. Once the sound has started, the demo time follows the wall clock
# smoothly: no step backwards, no jump or stall of more than a device buffer, and it
# advances as much as the wall time from the sound's start.
# Needs (Debian): pulseaudio pulseaudio-utils
# Usage: pulseaudio_clock.sh PATH/TO/vantorel-export
set -euo pipefail

export_tool=$(realpath "$1")
for tool in pulseaudio pactl; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-pulse.XXXXXX")
daemon=""
cleanup() {
    [ -n "$daemon" ] && kill "$daemon" 2>/dev/null && wait "$daemon" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -s "$work/daemon.log" ] && { echo "--- daemon"; tail -n 20 "$work/daemon.log"; }
    exit 1
}

# A per-user daemon in folders of its own. As root it warns that it is meant for users,
# and runs all the same; --system would need the pulse user and a system-wide socket.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
export PULSE_SERVER="unix:$work/native"
unset DBUS_SESSION_BUS_ADDRESS
pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=no \
    --load="module-native-protocol-unix socket=$work/native auth-anonymous=1" \
    --load="module-null-sink sink_name=vantorel_probe" >"$work/daemon.log" 2>&1 &
daemon=$!
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$daemon" 2>/dev/null || fail "the PulseAudio daemon did not start"
    sleep 0.1
done
pactl info >/dev/null 2>&1 || fail "the PulseAudio daemon did not answer"

report=$(SDL_AUDIODRIVER=pulseaudio "$export_tool" clock --seconds 3) || fail "the clock probe failed"
echo "$report"
value() { awk -v k="$1" '$1 == k { print $2 }' <<<"$report"; }

[ "$(value driver)" = pulseaudio ] || fail "the probe did not play through PulseAudio"
[ "$(value backward_steps)" = 0 ] || fail "the demo time went backwards"
# One device buffer is 23 ms; a clock that moved buffer by buffer would jump by that much.
# A stall is longer only when the audio thread came late and the sound stalled as well
# (a loaded machine), so its bound is looser.
awk -v j="$(value largest_jump_ms)" -v s="$(value longest_stall_ms)" 'BEGIN { exit !(j < 12 && s < 60) }' ||
    fail "the demo time jumped or stalled by more than the bounds"
# The null sink may hold the sound back for up to 2 s at the start (the clock with it, as
# start_ms shows); from then on the demo time keeps pace with the wall clock.
awk -v a="$(value advanced_s)" -v w="$(value wall_s)" -v s="$(value start_ms)" \
    'BEGIN { d = a - (w - s / 1000); exit !(d > -0.1 && d < 0.05) }' ||
    fail "the demo time did not advance with the wall time after the sound started"
echo "PulseAudio clock: passed"
