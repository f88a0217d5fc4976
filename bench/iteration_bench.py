#!/usr/bin/env python3
"""Passes and time per step of the three iterations (--iteration=initial,
secant, auto) on the cracking variant of the wall example: as shipped,
refined to the old capacity of the store (about 1000 nodes), every section
element split 3 x 3 (the supernodal factorisation), and a harsher member held
in full in every lift with a rise of 45 K, whose joint cracks through.

The models are member files, variants of examples/wall/wall.member.toml
written by examples/wall/make_wall.py (its functions variant and write);
thermrun (build/thermrun, or where THERMRUN points) writes their classic
files, on which thermstress runs:

  shipped    make_wall.py --cracking: examples/wall-cracking, 618 model nodes
  refined    the same with a footing of 0.15 x 0.15 m elements (16 x 4), its
             bars moved into the middle of them (x = 0.075, 0.375, 0.675,
             1.125, 1.275, 1.725, 2.025, 2.325; top 0.075, 0.675, 1.725,
             2.325) and 4 layers: 992 model nodes
  split 3x3  make_wall.py --cracking --refine 3: every mesh_size divided by 3.
             thermrun's mesher keeps the grid lines off the bars, so the wall
             is 14 elements across instead of 12 and the footing 10 high
             instead of 9: 903 section nodes, 824 elements, 4613 model nodes
             (about 13,800 equations).  The former generator split every
             element 3 x 3 and moved the wall bars 5 mm off the new lines:
             778 section nodes, 702 elements, 3988 model nodes.
  harsher    make_wall.py --cracking --restraint 1,1 --rise 45

shipped, refined and harsher are the former generator's models to the byte
but for comment lines.

Usage:  python3 bench/iteration_bench.py [--model NAME]... [path/to/thermstress]
        (default build/thermstress; NAME one of shipped, refined, "split 3x3",
        harsher, default all four; the runs go to a temporary folder)

For each model and iteration it prints the steps, the passes per step (the
"CONV,ITER,MMM=" records over the " Day" records), the steps left with
"NOT CONVERGENCE", the wall-clock time of the run per step and per pass.
"""

import contextlib
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "examples", "wall"))
import make_wall  # noqa: E402

FOOTING_BARS = {  # the refined member's footing bars, in the middle of its 0.15 m elements
    "footing bottom": [0.075, 0.375, 0.675, 1.125, 1.275, 1.725, 2.025, 2.325],
    "footing top": [0.075, 0.675, 1.725, 2.325],
}


def write_model(outdir, model):
    """The model's member file (the cracking wall, varied) and its classic files, by make_wall and thermrun."""
    options = dict(make_wall.CRACKING)
    if model == "harsher":
        options.update(restraint=(1.0, 1.0), rise=45.0)
    elif model == "split 3x3":
        options.update(refine=3)
    elif model == "refined":
        options.update(layers=4)
    text = make_wall.variant(how=f"bench/iteration_bench.py ({model})", **options)
    if model == "refined":
        # a finer footing (0.15 x 0.15 elements) and one more layer: 992 model nodes
        text = make_wall.substitute(text, r"mesh_size = \[0\.3, 0\.2\]", "mesh_size = [0.15, 0.15]")
        for name, xs in FOOTING_BARS.items():
            y = 0.07 if name == "footing bottom" else 0.53
            points = ", ".join(f"[{x}, {y}]" for x in xs)
            text = make_wall.substitute(text, rf'^(name = "{name}"\npoints = )\[.*\]$', rf"\g<1>[{points}]")
    with contextlib.redirect_stdout(sys.stderr):  # the generator's report
        make_wall.write(outdir, options["base"], text, quiet=True)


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


MODELS = ("shipped", "refined", "split 3x3", "harsher")


def main():
    args, models = sys.argv[1:], []
    while args and args[0].startswith("-"):
        if args[0] in ("-h", "--help"):
            print(__doc__)
            return
        if args[0] == "--model" and len(args) > 1 and args[1] in MODELS:
            models.append(args[1])
            args = args[2:]
        else:
            sys.exit(__doc__)
    if len(args) > 1:
        sys.exit(__doc__)
    binary = os.path.abspath(args[0] if args else os.path.join(ROOT, "build", "thermstress"))
    print("| model | iteration | steps | passes/step | NOT CONVERGENCE | s/run | ms/step | ms/pass |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    for name in models or MODELS:
        with tempfile.TemporaryDirectory() as tmp:
            write_model(tmp, name)
            for iteration in ("initial", "secant", "auto"):
                steps, passes, nc, seconds, summary = run(binary, tmp, iteration)
                print(f"| {name} | {iteration} | {steps} | {passes / steps:.1f} | {nc} | {seconds:.1f} |"
                      f" {1000 * seconds / steps:.0f} | {1000 * seconds / passes:.1f} |", flush=True)
                print(f"|   | {summary} |", file=sys.stderr)


if __name__ == "__main__":
    main()
