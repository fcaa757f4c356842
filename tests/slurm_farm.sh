#!/usr/bin/env bash
# The README's Slurm recipe, scaled down, on a one-node Slurm of this machine: a job array of
# four parts of a 64x36 lossless clip, then the join as a job that waits for every part
# (afterok). The joined clip must equal the same clip captured whole, picture for picture and
# sound frame for sound frame (ffmpeg's framemd5 of every decoded frame of both streams).
#
# Everything runs in namespaces of its own (unshare): a network with only the loopback
# device, so the daemons' ports clash with nothing and nothing leaves the machine, and a
# process tree whose every process ends when this script does, whatever happens. munge,
# slurmctld and slurmd get a private key, socket, configuration and state folder; the
# system's /etc/slurm, /etc/munge and any running munge are not touched.
# Needs root (slurmd starts the jobs) and (Debian): slurmctld slurmd slurm-client munge
# ffmpeg iproute2. Without root it says so and exits 77 (skipped).
# Usage: slurm_farm.sh PATH/TO/vantorel-export
set -euo pipefail

if [ "${VANTOREL_SLURM_INSIDE:-}" != 1 ]; then
    [ "$(id -u)" -eq 0 ] || { echo "skipped: slurmd needs root"; exit 77; }
    for tool in munged slurmctld slurmd sbatch scontrol ffmpeg ip unshare; do
        command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin:/sbin" command -v "$tool" >/dev/null ||
            { echo "missing tool: $tool"; exit 1; }
    done
    # --kill-child: should this script be killed, the namespace's first process goes too, and
    # with it every process inside.
    exec env VANTOREL_SLURM_INSIDE=1 PATH="$PATH:/usr/sbin:/sbin" \
        unshare --net --pid --fork --mount-proc --kill-child bash "$0" "$@"
fi

export_tool=$(realpath "$1")
# Slurm looks up the address to listen on with AI_ADDRCONFIG, which finds nothing where the
# only IPv4 address is 127.0.0.1; a second loopback address, on lo too, satisfies it.
ip link set lo up
ip addr add 127.0.0.2/8 dev lo

work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-slurm.XXXXXX")
chmod 700 "$work"
daemons=()
cleanup() {
    local pid
    for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${daemons[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in munged.log slurmctld.log slurmd.log farm/slurm-*.out; do
        for file in "$work"/$log; do
            [ -s "$file" ] && { echo "--- ${file#"$work"/}"; tail -n 20 "$file"; }
        done
    done
    exit 1
}

# munge: a key, socket and files of the test's own.
mungekey --create --keyfile="$work/munge.key" --bits=1024
chmod 600 "$work/munge.key"
munged --foreground --force --socket="$work/munge.socket" --key-file="$work/munge.key" \
    --pid-file="$work/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munged.seed" \
    >>"$work/munged.log" 2>&1 &
daemons+=($!)

# One node: this machine as slurmd describes it, reached at 127.0.0.1; jobs one CPU each.
node=$(slurmd -C | head -n 1)
node_name=$(sed -n 's/^NodeName=\([^ ]*\).*/\1/p' <<<"$node")
[ -n "$node_name" ] || fail "slurmd -C gave no node: $node"
mkdir -p "$work/state" "$work/spool" "$work/farm"
export SLURM_CONF="$work/slurm.conf"
cat >"$SLURM_CONF" <<EOF
ClusterName=vantorel
SlurmctldHost=$node_name(127.0.0.1)
SlurmUser=root
SlurmctldPort=6817
SlurmdPort=6818
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge.socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
DependencyParameters=kill_invalid_depend
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=farm Nodes=$node_name Default=YES MaxTime=INFINITE State=UP
EOF

for _ in $(seq 100); do [ -S "$work/munge.socket" ] && break; sleep 0.1; done
[ -S "$work/munge.socket" ] || fail "munged did not start"
# In the foreground (-D), to be stopped by their ids; what they print goes to their logs.
slurmctld -D -c -f "$SLURM_CONF" >>"$work/slurmctld.log" 2>&1 &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" -N "$node_name" >>"$work/slurmd.log" 2>&1 &
daemons+=($!)
# The node is ready once slurmd has registered with slurmctld.
state=""
for _ in $(seq 120); do
    for pid in "${daemons[@]}"; do kill -0 "$pid" 2>/dev/null || fail "a daemon ended (pid $pid)"; done
    state=$(timeout 5 sinfo --noheader --format=%T 2>/dev/null || true)
    [ "$state" = idle ] && break
    sleep 0.25
done
[ "$state" = idle ] || fail "the node is '$state', not idle"

echo "$SECONDS s: the node is up"
# The clip: 10 frames at 50 a second from demo time 10, lossless, as the recipe's parts make it.
clip="video --from 10 --to 10.2 --fps 50 --size 64x36 --crf 0"
farm_path="$(dirname "$export_tool"):$PATH"

# The same clip whole, made meanwhile.
"$export_tool" $clip -o "$work/whole.mp4" 2>"$work/whole.log" &
whole=$!

# The recipe, as the README has it, with 4 parts of the small clip.
cd "$work/farm"
job=$(PATH="$farm_path" sbatch --parsable --array=1-4 \
    --wrap "vantorel-export $clip --part \$SLURM_ARRAY_TASK_ID/4 -o part_\$SLURM_ARRAY_TASK_ID.mkv")
join=$(PATH="$farm_path" sbatch --parsable --dependency=afterok:"$job" \
    --wrap 'vantorel-export join part_*.mkv -o show.mp4')
# Until the join has ended, for 5 minutes at most (sbatch --wait would look only every few seconds).
join_state=""
for _ in $(seq 1200); do
    join_state=$(timeout 5 scontrol show job "$join" --oneliner 2>/dev/null | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p')
    case "$join_state" in
        COMPLETED | FAILED | CANCELLED | TIMEOUT | NODE_FAIL | OUT_OF_MEMORY | BOOT_FAIL | DEADLINE) break ;;
    esac
    sleep 0.25
done
[ "$join_state" = COMPLETED ] || fail "the join job is '$join_state', not completed"
echo "$SECONDS s: the join job is done"
wait "$whole" || { cat "$work/whole.log"; fail "the whole capture failed"; }

# Each part's log holds its progress as lines, as a log should.
for k in 1 2 3 4; do
    log="$work/farm/slurm-${job}_$k.out"
    [ -s "$log" ] || fail "no log for part $k"
    grep -q "^part $k/4: " "$log" || fail "part $k's log has no progress line"
    ! grep -q $'\r' "$log" || fail "part $k's log holds carriage returns"
done

# Every decoded frame of both streams, hashed; the two clips' lists must be the same.
hashes() {
    ffmpeg -hide_banner -loglevel error -i "$1" -map 0:v -map 0:a -f framemd5 - | grep -v '^#'
}
hashes "$work/whole.mp4" >"$work/whole.md5"
hashes "$work/farm/show.mp4" >"$work/joined.md5"
video=$(grep -c '^0,' "$work/whole.md5" || true)
sound=$(grep -c '^1,' "$work/whole.md5" || true)
[ "$video" -eq 10 ] || fail "the whole capture has $video pictures, not 10"
[ "$sound" -gt 0 ] || fail "the whole capture has no sound"
diff "$work/whole.md5" "$work/joined.md5" >"$work/md5.diff" || { head -n 20 "$work/md5.diff"; fail "the joined clip differs from the whole capture"; }
echo "the joined clip equals the whole capture: $video pictures, $sound sound frames"
