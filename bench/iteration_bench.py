#!/usr/bin/env python3
"""Passes and time per step of the three iterations (--iteration=initial,
secant, auto) on the cracking variant of the wall example: as shipped,
refined to the old capacity of the store (about 1000 nodes), every section
element split 3 x 3 (3988 nodes, about 12,000 equations: the supernodal
factorisation), and a harsher member held in full in every lift with a rise
of 45 K, whose joint cracks through.

Usage:  python3 bench/iteration_bench.py [path/to/thermstress]
        (default build/thermstress; the runs go to a temporary folder)

For each model and iteration it prints the steps, the passes per step (the
"CONV,ITER,MMM=" records over the " Day" records), the steps left with
"NOT CONVERGENCE", the wall-clock time of the run per step and per pass.
"""

import contextlib
import importlib
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "examples", "wall"))
import make_wall  # noqa: E402


def write_model(outdir, model):
    importlib.reload(make_wall)
    make_wall.__dict__.update(make_wall.CRACKING)
    if model == "harsher":
        make_wall.RESTRAINT = [(1.0, 1.0)] * len(make_wall.PLACE_DAYS)
        make_wall.ADIAB_RISE = 45.0
    if model == "refined":
        # a finer footing and one more layer: 992 model nodes
        make_wall.FOOT_X = [0.0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9, 1.05, 1.2, 1.35, 1.5,
                            1.65, 1.8, 1.95, 2.1, 2.25, 2.4]
        make_wall.FOOT_DY = [0.15] * 4
        make_wall.N_LAYERS = 4
        make_wall.BARS[0] = ([("footing bottom", x, 0.07) for x in (0.075, 0.375, 0.675, 1.125, 1.275, 1.725, 2.025, 2.325)]
                             + [("footing top", x, 0.53) for x in (0.075, 0.675, 1.725, 2.325)])
    with contextlib.redirect_stdout(sys.stderr):  # the generator's report
        make_wall.write_files(outdir, 3 if model == "split 3x3" else 1)


def run(binary, folder, iteration):
    t0 = time.perf_counter()
    p = subprocess.run([binary, "wall-cracking", "--iteration=" + iteration], cwd=folder,
                       capture_output=True, text=True)
    seconds = time.perf_counter() - t0
    if p.returncode != 0:
        sys.exit(f"{iteration}: exit status {p.returncode}\n{p.stderr}")
    steps = p.stdout.count(" Day")
    passes = p.stdout.count("CONV,ITER,MMM=")
    return steps, passes, p.stdout.count("NOT CONVERGENCE"), seconds, p.stderr.strip().splitlines()[-1]


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "thermstress"))
    print("| model | iteration | steps | passes/step | NOT CONVERGENCE | s/run | ms/step | ms/pass |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    for name in ("shipped", "refined", "split 3x3", "harsher"):
        with tempfile.TemporaryDirectory() as tmp:
            write_model(tmp, name)
            for iteration in ("initial", "secant", "auto"):
                steps, passes, nc, seconds, summary = run(binary, tmp, iteration)
                print(f"| {name} | {iteration} | {steps} | {passes / steps:.1f} | {nc} | {seconds:.1f} |"
                      f" {1000 * seconds / steps:.0f} | {1000 * seconds / passes:.1f} |", flush=True)
                print(f"|   | {summary} |", file=sys.stderr)


if __name__ == "__main__":
    main()
