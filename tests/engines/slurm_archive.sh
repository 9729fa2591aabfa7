#!/bin/bash
# The README's Slurm job-array recipe on a Slurm of one node that this test starts
# itself: munged, slurmctld and slurmd with their own configuration, sockets, ports,
# state and logs under WORK, every message to 127.0.0.1. The third shard's task fails
# (a folder stands where its manifest goes), is run again alone as the README says, and
# then the merged manifest equals the one of a single run byte for byte. Every daemon
# the test started is stopped at the end, whatever happens.
#   slurm_archive.sh CLI_FOLDER README PSPP WORK CORES_PER_TASK
set -euo pipefail
export PATH=$PATH:/usr/sbin
cli_folder=$1 readme=$2 pspp=$3 work=$4 cores=$5
here=$(cd "$(dirname "$0")" && pwd)
archive=$work/archive
state=$work/slurm
node=$(hostname -s)

if [ "$(id -u)" -ne 0 ]; then
    echo "slurmd runs jobs as their users, so it needs root: skipped"
    exit 77
fi

# The daemons an earlier run left behind, if it was killed before its trap could run:
# only those whose command line names that run's own configuration.
for pid_file in "$state"/*.pid; do
    [ -f "$pid_file" ] || continue
    pid=$(cat "$pid_file")
    if grep -qs "$work" "/proc/$pid/cmdline"; then
        echo "ending process $pid, left by an earlier run ($pid_file)"
        kill "$pid" 2>/dev/null || true
    fi
done

declare -A started=()
stop_everything() {
    local name pid
    # The jobs first, so that slurmd ends each task's step before it ends itself.
    if [ -n "${started[slurmctld]:-}" ]; then
        scancel --full --user=root 2>/dev/null || true
        for _ in $(seq 1 100); do
            [ -z "$(squeue -h 2>/dev/null)" ] && break
            sleep 0.1
        done
    fi
    for name in slurmd slurmctld munged; do
        pid=${started[$name]:-}
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        echo "stopped $name (process $pid)"
    done
}
trap stop_everything EXIT
trap 'exit 1' INT TERM HUP

rm -rf "$work"
mkdir -p "$state/munge" "$state/spool" "$state/save" "$state/tmp"
# munged refuses a socket folder that others may write to.
chmod 0755 "$work" "$state" "$state/munge"
dd if=/dev/urandom of="$state/munge/munge.key" bs=1024 count=1 status=none
chmod 0400 "$state/munge/munge.key"
socket=$state/munge/munge.socket
munged --foreground --force --socket="$socket" --key-file="$state/munge/munge.key" \
    --pid-file="$state/munged.pid" --log-file="$state/munge/munged.log" --seed-file="$state/munge/seed" \
    > "$state/munged.out" 2>&1 &
started[munged]=$!
echo "started munged (process ${started[munged]}), socket $socket"

# Two ports that are free now, one for slurmctld and one for slurmd.
read -r controller_port node_port < <(python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in sockets))')

node_cpus=$(nproc)
export SLURM_CONF=$state/slurm.conf
cat > "$SLURM_CONF" <<CONF
ClusterName=morvanik-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MpiDefault=none
MailProg=/bin/true
StateSaveLocation=$state/save
SlurmdSpoolDir=$state/spool
TmpFS=$state/tmp
SlurmctldPidFile=$state/slurmctld.pid
SlurmdPidFile=$state/slurmd.pid
SlurmctldLogFile=$state/slurmctld.log
SlurmdLogFile=$state/slurmd.log
NodeName=$node NodeAddr=127.0.0.1 CPUs=$node_cpus State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -D -c -f "$SLURM_CONF" > "$state/slurmctld.out" 2>&1 &
started[slurmctld]=$!
echo "started slurmctld (process ${started[slurmctld]}), port $controller_port"
slurmd -D -f "$SLURM_CONF" > "$state/slurmd.out" 2>&1 &
started[slurmd]=$!
echo "started slurmd (process ${started[slurmd]}), node $node at 127.0.0.1, port $node_port, $node_cpus CPUs"

for _ in $(seq 1 120); do
    [ "$(sinfo -h -n "$node" -o %T 2>/dev/null)" = idle ] && break
    sleep 0.5
done
if [ "$(sinfo -h -n "$node" -o %T 2>/dev/null)" != idle ]; then
    echo "the node never became idle:"; sinfo || true; tail -n 20 "$state"/*.log
    exit 1
fi

"$here/make_archive.sh" "$archive" "$pspp"
export PATH=$cli_folder:$PATH
morvanik-cli -q --manifest "$archive/whole.csv" -r "$archive"
mkdir "$archive/2021/manifest.csv"
recipe() {
    python3 "$here/readme_recipe.py" "$readme" "$archive" "$cores" "$@" > "$work/recipe.sh"
    bash "$work/recipe.sh" > "$work/recipe.log" 2>&1 || { tail -n 5 "$work/recipe.log"; return 1; }
}
# The run is expected to fail; its log's end says how.
if recipe slurm; then
    echo "the job array succeeded, though the third shard's manifest can't be written"
    exit 1
fi
[ "$(sed -n 3p "$archive/shards.txt")" = 2021/ ] || { echo "the third shard is not 2021/"; exit 1; }
for shard in 2019 2020 2022; do
    [ -f "$archive/$shard/manifest.csv" ] || { echo "no manifest of $shard/"; cat "$archive"/slurm-*.out; exit 1; }
done
echo "the job array ended with the third shard failed, as the test made it"
rmdir "$archive/2021/manifest.csv"
recipe again top merge
tail -n 1 "$work/recipe.log"
cmp "$archive/whole.csv" "$archive/manifest.csv"
echo "with the third shard run again, the merge of 4 shards equals the single run's manifest"
