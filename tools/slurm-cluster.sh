#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, for the tests of thermstudy's
# Slurm back-end and for trying a study as a job array: munged, slurmctld and
# slurmd (Debian's munge and slurm-wlm, installed by tools/setup.sh), all run
# as the user who starts them, with their key, configuration, state, logs
# and sockets in one folder, on free ports of 127.0.0.1.  Needs no root: the
# jobs run as that same user (process groups, no cgroups).
#
#   tools/slurm-cluster.sh start [DIR]   start it; prints the SLURM_CONF to export
#   tools/slurm-cluster.sh stop [DIR]    stop it and remove DIR
#
# DIR defaults to /tmp/thermstress-slurm-$UID.  start exits 3 when the
# cluster cannot be started (the programs are missing, or a daemon does not
# come up); its logs are then in DIR.
set -uo pipefail
cmd=${1:-}
dir=${2:-/tmp/thermstress-slurm-$(id -u)}

stop() {
    for pidfile in "$dir/slurmd.pid" "$dir/slurmctld.pid" "$dir/munge/munged.pid"; do
        if [ -s "$pidfile" ]; then
            pid=$(cat "$pidfile")
            kill "$pid" 2>/dev/null
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        fi
    done
}

cannot() {
    echo "slurm-cluster.sh: cannot start a Slurm cluster: $*" >&2
    stop
    exit 3
}

case "$cmd" in
stop)
    stop
    rm -rf "$dir"
    exit 0
    ;;
start) ;;
*)
    echo "usage: tools/slurm-cluster.sh start|stop [DIR]" >&2
    exit 2
    ;;
esac

for p in munged slurmctld slurmd sbatch squeue sinfo; do
    command -v "$p" >/dev/null 2>&1 || [ -x "/usr/sbin/$p" ] || cannot "$p is not installed (Debian's munge and slurm-wlm: tools/setup.sh)"
done
export PATH="$PATH:/usr/sbin"
[ -e "$dir" ] && { stop; rm -rf "$dir"; }
mkdir -p "$dir"/{munge,state,spool,log} || cannot "no folder $dir"
chmod 711 "$dir" "$dir/munge"  # munged: clients must reach its socket
user=$(id -un)

# munge: its own key and socket
dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$dir/munge/munge.key"
force=()
[ "$(id -u)" -eq 0 ] && force=(--force)
munged "${force[@]}" --socket="$dir/munge/munge.socket" --key-file="$dir/munge/munge.key" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/munged.seed" \
    || cannot "munged did not start ($dir/munge/munged.log)"

# two free ports of the loopback
read -r ctl_port node_port < <(/usr/bin/env python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
[ -n "${node_port:-}" ] || cannot "no free port found"
# more slots than cores: the tasks of a study are short, and wait for the disk as much as the processor
cpus=$(( $(nproc) * 4 ))
memory=$(awk '/MemTotal/ { print int($2 / 1024 / 2) }' /proc/meminfo)
cat >"$dir/slurm.conf" <<CONF
ClusterName=thermstudy
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctl_port
SlurmdPort=$node_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/pgid
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/builtin
SchedulerParameters=sched_min_interval=100000,batch_sched_delay=0
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
DefMemPerCPU=200
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
SwitchType=switch/none
MaxArraySize=10001
MinJobAge=60
NodeName=tsnode NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=debug Nodes=tsnode Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$dir/slurm.conf"
slurmctld -i || cannot "slurmctld did not start ($dir/log/slurmctld.log)"
slurmd -N tsnode || cannot "slurmd did not start ($dir/log/slurmd.log)"
for _ in $(seq 60); do
    state=$(sinfo --noheader --nodes=tsnode --format=%t 2>/dev/null)
    case "$state" in idle*|mix*|alloc*) echo "export SLURM_CONF=$SLURM_CONF"; exit 0 ;; esac
    sleep 0.5
done
cannot "the node did not come up (state '${state:-none}'; logs in $dir/log)"
