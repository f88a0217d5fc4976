#!/usr/bin/env python3
"""The large member side by side with a general finite-element program,
measured in one run on this machine.

usage: bench/calculix_side_by_side.py [--nx 40] [--ny 40] [--nlay 16] [--steps 8] [--every]

1. CalculiX (Debian's calculix-ccx, installed with apt-get when missing):
   the same mesh, nx x ny square elements of 0.2 m by nlay layers over 6 m
   as 8-node bricks (C3D8), concrete of 30,000 MPa, the end face held in
   full, a temperature field with the core 25 K above the faces; one static
   step.  Its wall-clock and processor time and peak memory.
2. thermstress's history of that member (build/history_bench NX NY NLAY
   STEPS --no-bars): its time a step after the first, the factorisations,
   the iterations per solve and its peak memory; with --every also the
   reference that factorises every step.
3. The ratio: one CalculiX solve over one step of the history.

Not run by the tests.
"""
import argparse
import os
import re
import shutil
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
H, LENGTH = 0.2, 6.0


def ensure_calculix():
    if shutil.which('ccx'):
        return
    subprocess.run(['apt-get', 'update'], check=False, stdout=subprocess.DEVNULL)
    subprocess.run(['apt-get', 'install', '-y', 'calculix-ccx'], check=True, stdout=subprocess.DEVNULL)


def write_inp(path, nx, ny, nlay):
    def node(i, j, k):
        return k * (nx + 1) * (ny + 1) + j * (nx + 1) + i + 1

    dz = LENGTH / nlay
    with open(path, 'w') as f:
        f.write('*HEADING\nlarge member, C3D8, end face held, core warmer than the faces\n*NODE, NSET=NALL\n')
        for k in range(nlay + 1):
            for j in range(ny + 1):
                for i in range(nx + 1):
                    f.write('%d, %.6f, %.6f, %.6f\n' % (node(i, j, k), i * H, j * H, k * dz))
        f.write('*ELEMENT, TYPE=C3D8, ELSET=EALL\n')
        e = 0
        for k in range(nlay):
            for j in range(ny):
                for i in range(nx):
                    e += 1
                    n = [node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                         node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)]
                    f.write('%d, %s\n' % (e, ', '.join(map(str, n))))
        f.write('*NSET, NSET=END\n')
        ends = [node(i, j, 0) for j in range(ny + 1) for i in range(nx + 1)]
        for a in range(0, len(ends), 16):
            f.write(', '.join(map(str, ends[a:a + 16])) + '\n')
        f.write('*MATERIAL, NAME=CONCRETE\n*ELASTIC\n30000., 0.2\n*EXPANSION, ZERO=20.\n1.E-5\n')
        f.write('*SOLID SECTION, ELSET=EALL, MATERIAL=CONCRETE\n')
        f.write('*INITIAL CONDITIONS, TYPE=TEMPERATURE\nNALL, 20.\n')
        f.write('*BOUNDARY\nEND, 1, 3\n*STEP\n*STATIC\n*TEMPERATURE\n')
        for k in range(nlay + 1):
            for j in range(ny + 1):
                for i in range(nx + 1):
                    u, v = 2.0 * i / nx - 1.0, 2.0 * j / ny - 1.0
                    f.write('%d, %.3f\n' % (node(i, j, k), 20.0 + 25.0 * (1.0 - 0.35 * (u * u + v * v))))
        f.write('*NODE FILE\nU\n*END STEP\n')
    return (nx + 1) * (ny + 1) * (nlay + 1), nx * ny * nlay


def timed(cmd, cwd, env=None):
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    out = p.stdout.read().decode(errors='replace')
    _, status, usage = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit('%s failed:\n%s' % (' '.join(cmd), out[-2000:]))
    return time.perf_counter() - t0, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, out


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--nx', type=int, default=40)
    p.add_argument('--ny', type=int, default=40)
    p.add_argument('--nlay', type=int, default=16)
    p.add_argument('--steps', type=int, default=8)
    p.add_argument('--every', action='store_true', help='also the history that factorises every step')
    p.add_argument('--bench', default=os.path.join(HERE, '..', 'build', 'history_bench'))
    a = p.parse_args()
    ensure_calculix()
    with open('/proc/loadavg') as f:
        print('load average before: ' + ' '.join(f.read().split()[:3]))
    d = tempfile.mkdtemp(prefix='calculix-side-')
    nodes, elements = write_inp(os.path.join(d, 'member.inp'), a.nx, a.ny, a.nlay)
    wall, cpu, mem, out = timed(['ccx', '-i', 'member'], d)
    solver = re.search(r'Using up to (\d+) cpu', out)
    print('CalculiX (%s): %d nodes, %d C3D8 elements, one static step: %.1f s wall-clock, %.1f s processor, '
          'peak memory %.0f MB%s' % (
              subprocess.run(['dpkg-query', '-W', '-f', '${Version}', 'calculix-ccx'], capture_output=True,
                             text=True).stdout or 'ccx', nodes, elements, wall, cpu, mem,
              (', %s cpu' % solver.group(1)) if solver else ''))
    shutil.rmtree(d)
    runs = [('reuse', [])] + ([('factorise every step', ['--factor-every-step'])] if a.every else [])
    for name, extra in runs:
        w, c, m, out = timed([os.path.abspath(a.bench), str(a.nx), str(a.ny), str(a.nlay), str(a.steps), '--no-bars']
                             + extra, HERE)
        m = re.search(r'([0-9.]+) s a step after the first \(processor ([0-9.]+) s\)', out)
        step, stepCpu = float(m.group(1)), float(m.group(2))
        print('thermstress, %s: %s' % (name, out.strip().split('\n\n')[-1].replace('\n', '; ')))
        print('  one CalculiX solve / one step of the history: wall-clock %.1f / %.2f = %.1f, processor %.1f / %.2f = %.1f'
              % (wall, step, wall / step, cpu, stepCpu, cpu / stepCpu))
    with open('/proc/loadavg') as f:
        print('load average after: ' + ' '.join(f.read().split()[:3]))


if __name__ == '__main__':
    main()
