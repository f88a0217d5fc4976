#!/usr/bin/env bash
# thermstudy's Slurm back-end on a real one-node cluster (tools/slurm-cluster.sh):
# a small study run as a job array, waited for and collected, and the same
# study submitted with --no-wait and gathered by `thermstudy collect`, give
# the table of the same study run with local processes (the run times
# aside).  Exit 77 (skipped) where the cluster cannot start.
#
#   tests/study/slurm_test.sh THERMSTUDY
set -uo pipefail
thermstudy=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/study_slurm_XXXXXX)
cluster="$work/cluster"
trap '"$here/tools/slurm-cluster.sh" stop "$cluster" >/dev/null 2>&1; rm -rf "$work"' EXIT
if ! "$here/tools/slurm-cluster.sh" start "$cluster" >"$work/start.txt" 2>&1; then
    echo "SKIPPED: a Slurm cluster cannot start here:"
    cat "$work/start.txt"
    exit 77
fi
export SLURM_CONF="$cluster/slurm.conf" THERMRUN_PYTHON=/nonexistent

for form in local slurm later; do
    mkdir -p "$work/$form"
    cp "$here/tests/data/study/block.member.toml" "$work/$form/"
    cat >"$work/$form/s.toml" <<'STUDY'
member = "block.member.toml"
[[grid]]
key = "lift[1].placing_temperature"
values = [20.0, 23.0, 30.0]
[[random]]
key = "concrete.ft28"
law = "lognormal"
mean = 2.9
cov = 0.1
[monte_carlo]
samples = 3
seed = 4
STUDY
done
fail() { echo "FAILED: $*"; exit 1; }
(cd "$work/local" && "$thermstudy" s.toml -j 2 --quiet) || fail "the local run"
(cd "$work/slurm" && timeout 300 "$thermstudy" s.toml --slurm --partition debug --time 10 --mem 500 --quiet) \
    || fail "the run as a job array"
(cd "$work/later" && "$thermstudy" s.toml --slurm --no-wait --quiet 2>"$work/later.txt") || fail "the submission"
grep -q "submitted as Slurm job array" "$work/later.txt" || fail "no job array submitted: $(cat "$work/later.txt")"
for _ in $(seq 600); do
    [ -z "$(squeue --noheader --name=thermstudy-s 2>/dev/null)" ] && break
    sleep 0.5
done
(cd "$work/later" && "$thermstudy" collect s.toml --quiet) || fail "thermstudy collect"

# the table without the run_time column
table() { /usr/bin/env python3 -c '
import csv, sys
rows = list(csv.reader(open(sys.argv[1])))
drop = rows[0].index("run_time")
for r in rows: print(",".join(c for i, c in enumerate(r) if i != drop))' "$1"; }
table "$work/local/s.csv" >"$work/local.txt"
[ "$(grep -c ',ok,' "$work/local.txt")" -eq 12 ] || fail "the local run did not run all 12 cases: $(cat "$work/local.txt")"
for form in slurm later; do
    table "$work/$form/s.csv" >"$work/$form.txt"
    diff "$work/local.txt" "$work/$form.txt" || fail "the $form table differs from the local one"
    cmp "$work/local/s.mc.csv" "$work/$form/s.mc.csv" || fail "the $form Monte Carlo estimate differs"
done
ls "$work/slurm/s.cases"/slurm-*.out >/dev/null || fail "no task output of the job array"
echo "1 passed, 0 failed"
