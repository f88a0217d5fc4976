#!/usr/bin/env python3
"""Cost of the extra results (crack index tables, ParaView series, run
summary) at the capacity of the store.

usage: bench/extras_cost.py [PROGRAM] [--steps N] [--runs N] [--keep DIR]

Writes an input set of the benchmark's model at capacity (a 17 x 8 section
of 0.2 m elements, 3 layers over 6 m, one bar in each edge element: 996
nodes; a core that heats up, the joint strength low enough that part of the
joint softens), runs the program on it with and without --no-extras,
alternately, RUNS times each, and prints the median wall-clock time of a run
and of a step, and the share the extra results add.  PROGRAM defaults to
build/thermstress.  Not run by the tests.
"""
import argparse
import math
import os
import shutil
import statistics
import subprocess
import tempfile
import time

H = 0.2
NX, NY, NLAY, LENGTH = 17, 8, 3, 6.0


def node(col, row):
    return row * (NX + 1) + col + 1


def temperature(k, x, y):
    """time point k (0-based, day k): the core rises towards +25 K, the faces by 30 % of that"""
    rise = 25.0 * (1.0 - math.exp(-0.7 * k))
    u, v = 2.0 * x / (NX * H) - 1.0, 2.0 * y / (NY * H) - 1.0
    return 20.0 + rise * (1.0 - 0.35 * (u * u + v * v))


def edge_elements():
    return [(i, j) for j in range(NY) for i in range(NX) if i in (0, NX - 1) or j in (0, NY - 1)]


def write_case(d, base, ntim, temperature=temperature, modulus=lambda k: 30000.0, times=float):
    """the input set of ntim time points; temperature(k, x, y), modulus(k) and times(k) of time point k (0-based)"""
    npt, nel = (NX + 1) * (NY + 1), NX * NY
    bars = [((i + 0.5) * H, (j + 0.5) * H) for i, j in edge_elements()]
    coords = [(c * H, r * H) for r in range(NY + 1) for c in range(NX + 1)]
    L = []
    L += ['extras cost model'] * 4
    for v in (npt, nel, len(bars), 1, 0, 1, 0, 0, ntim):
        L.append('COUNT                 %5d' % v)
    L.append('ALPHA0                %10.3E' % 1.0e-5)
    L += ['skip'] * 2
    L.append('ES                    %10.3f' % 200000.0)
    L += ['skip'] * 4 + ['node'] * npt + ['sep'] * 3 + ['element'] * nel + ['sep'] * 3 + ['bar'] * len(bars)
    L += ['sep'] * 3
    L.append('GROUP' + ' ' * 20 + '%5d%5d' % (0, 1) + ' ' * 10 + '%5d' % 1)
    L += ['group head'] * 2 + ['sep'] * 3 + ['nskp'] + ['bars head'] * 2
    L.append('nbg       %5d' % len(bars))
    L += ['sep'] * 3
    L += ['%5d%10.3f' % (k + 1, times(k)) for k in range(ntim)]
    L += ['sep'] * 2
    for k in range(ntim):
        L.append('temperatures')
        t = ['%8.2f' % temperature(k, x, y) for x, y in coords]
        L += [''.join(t[i:i + 10]) for i in range(0, len(t), 10)]
    L += ['sep'] * 2 + ['P/Q head'] * 2
    L += ['%5d%10.3f%10.3f' % (k + 1, 1.0, 0.6) for k in range(ntim)]  # low strength: part of the joint softens
    L += ['sep'] * 2 + ['E head'] * 2
    L += ['%5d%10.3f' % (k + 1, modulus(k)) for k in range(ntim)]
    L += ['sep'] * 3 + ['%5d%10.3f%10.3f' % (1, 0.6, 0.5)]
    with open(os.path.join(d, base + '.cpi'), 'w') as f:
        f.write('\n'.join(L) + '\n')
    with open(os.path.join(d, base + '.cm'), 'w') as f:
        f.write('section\nsection\n%5d%5d\n' % (npt, nel))
        for n, (x, y) in enumerate(coords, 1):
            f.write('%10d%10.5f%10.5f\n' % (n, x, y))
        for j in range(NY):
            for i in range(NX):
                n1 = node(i, j)
                f.write('%10d%10d%10d%10d%10d%10d\n' % (j * NX + i + 1, n1, n1 + 1, n1 + NX + 2, n1 + NX + 1, 1))
    with open(os.path.join(d, base + '.bar'), 'w') as f:
        for b, (x, y) in enumerate(bars, 1):
            f.write('%5d%10.5f%10.5f%10.6f\n' % (b, x, y, 2.01e-4))
    with open(os.path.join(d, base + '.par'), 'w') as f:
        f.write('%10.3f%10d\n%10d\n%14.6E,%10.3f,%10.3f\n%5d%5d\n%10.3f\n%5d%5d\n' % (
            LENGTH, NLAY, 30, 1.0e6, 2.0, 10.0, 1, 1, 0.2, 1, len(bars)))
        f.write('%10.3f%10.6f%10.3f%10.3f%10.3f%10.3f\n' % (400.0, 0.0006, 10.0, 0.4, 1.0, 1.67))
    return npt, nel, len(bars)


def run(program, d, args):
    """wall-clock and processor (user + system) seconds of one run"""
    t0 = time.perf_counter()
    proc = subprocess.Popen([program, 'cap'] + args, cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise SystemExit('the run failed with status %d' % proc.returncode)
    return time.perf_counter() - t0, usage.ru_utime + usage.ru_stime


def main():
    p = argparse.ArgumentParser()
    p.add_argument('program', nargs='?', default=os.path.join(os.path.dirname(__file__), '..', 'build', 'thermstress'))
    p.add_argument('--steps', type=int, default=10)
    p.add_argument('--runs', type=int, default=7)
    p.add_argument('--keep', help='keep the input set and results in this folder')
    a = p.parse_args()
    program = os.path.abspath(a.program)
    d = a.keep or tempfile.mkdtemp(prefix='extras-cost-')
    os.makedirs(d, exist_ok=True)
    npt, nel, nbar = write_case(d, 'cap', a.steps + 1)
    print('model: %d section nodes, %d section elements, %d bars, %d layers: %d nodes; %d steps' % (
        npt, nel, nbar, NLAY, (NLAY + 2) * npt + nbar * (NLAY + 1) + 2, a.steps))
    on, off = [], []
    for _ in range(a.runs):
        off.append(run(program, d, ['--no-extras']))
        on.append(run(program, d, []))
    # The processor time is the steadier figure on a machine shared with
    # other work; the wall-clock time also holds the writing of the files.
    for k, what in ((0, 'wall-clock'), (1, 'processor (user + system)')):
        t_on = statistics.median(r[k] for r in on)
        t_off = statistics.median(r[k] for r in off)
        print('%s, median of %d runs: %.3f s with the extra results, %.3f s without' % (what, a.runs, t_on, t_off))
        print('  per step: %.1f ms with, %.1f ms without; the extra results add %.1f ms = %.1f %%' % (
            1000 * t_on / a.steps, 1000 * t_off / a.steps, 1000 * (t_on - t_off) / a.steps,
            100 * (t_on - t_off) / t_off))
    if not a.keep:
        shutil.rmtree(d)


if __name__ == '__main__':
    main()
