#!/usr/bin/env python3
"""A long history at the old capacity: the benchmarks' 996-node member with
46 bars (bench/extras_cost.py) over 500 steps of a quarter day, a daily
temperature cycle of the faces over a core that heats up and cools, and a
modulus that grows with age (every step a new matrix).

usage: bench/long_history.py [PROGRAM] [--steps N] [--runs N] [--keep DIR] [-- ARGS...]

Runs PROGRAM (default build/thermstress) RUNS times (default 1) with the
extra results on, and prints the median wall-clock and processor time of a
run and of a step, and the program's own summary (standard error).  Not run
by the tests.
"""
import argparse
import math
import os
import shutil
import statistics
import subprocess
import tempfile
import time

import extras_cost as ec

DT = 0.25  # days a step


def temperature(k, x, y):
    """a core that heats up over three days and cools over weeks, faces swinging 6 K a day"""
    t = k * DT
    rise = 22.0 * (1.0 - math.exp(-0.8 * t)) * math.exp(-t / 40.0)
    u, v = 2.0 * x / (ec.NX * ec.H) - 1.0, 2.0 * y / (ec.NY * ec.H) - 1.0
    edge = max(abs(u), abs(v))
    return 20.0 + rise * (1.0 - 0.35 * (u * u + v * v)) + 6.0 * edge * math.sin(2.0 * math.pi * t)


def modulus(k):
    """the modulus of the concrete by its age: 32 GPa in the long run, two thirds of it after a week"""
    t = k * DT + 0.25
    return 32000.0 * t / (t + 3.5)


def main():
    p = argparse.ArgumentParser()
    p.add_argument('program', nargs='?', default=os.path.join(os.path.dirname(__file__), '..', 'build', 'thermstress'))
    p.add_argument('--steps', type=int, default=500)
    p.add_argument('--runs', type=int, default=1)
    p.add_argument('--keep', help='keep the input set and results in this folder')
    p.add_argument('args', nargs='*', help='further arguments of the program (after --)')
    a = p.parse_args()
    program = os.path.abspath(a.program)
    d = a.keep or tempfile.mkdtemp(prefix='long-history-')
    os.makedirs(d, exist_ok=True)
    npt, nel, nbar = ec.write_case(d, 'cap', a.steps + 1, temperature, modulus, lambda k: k * DT)
    print('model: %d section nodes, %d bars, %d layers: %d nodes; %d steps of %g day' % (
        npt, nbar, ec.NLAY, (ec.NLAY + 2) * npt + nbar * (ec.NLAY + 1) + 2, a.steps, DT))
    walls, cpus = [], []
    for _ in range(a.runs):
        t0 = time.perf_counter()
        proc = subprocess.Popen([program, 'cap'] + a.args, cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        err = proc.stderr.read().decode()
        _, status, usage = os.wait4(proc.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit('the run failed: ' + err)
        walls.append(time.perf_counter() - t0)
        cpus.append(usage.ru_utime + usage.ru_stime)
    w, c = statistics.median(walls), statistics.median(cpus)
    print('wall-clock %.2f s (%.1f ms a step), processor %.2f s (%.1f ms a step), median of %d runs' % (
        w, 1000 * w / a.steps, c, 1000 * c / a.steps, a.runs))
    print(''.join(l + '\n' for l in err.splitlines() if 'summary' in l or 'steps,' in l or 'factoris' in l), end='')
    if not a.keep:
        shutil.rmtree(d)


if __name__ == '__main__':
    main()
