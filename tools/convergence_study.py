#!/usr/bin/env python3
"""Mesh-convergence study of the shipped wall (examples/wall/make_wall.py).

For every section refinement R and number of layers N it generates the wall
with `make_wall.py --layers N --refine R` (a variant of the wall's member
file, whose classic files thermrun writes), runs thermstress on it and reads
the joint stresses of the .scs file: the critical joint stress, the largest
joint stress of the run, with the section node, its position and the day
where it occurs.

Writes the results as CSV (runs already in it are not run again) and as a
Markdown table (standard output), and a picture of the critical stress
against the number of layers (matplotlib: run it with the system's python3,
/usr/bin/python3, where Debian's python3-matplotlib is installed).

Run:  python3 tools/convergence_study.py [--layers 1-16] [--refine 1,2,4]
          [--program build/thermstress] [--out docs]
"""

import csv
import os
import subprocess
import sys
import tempfile
import time

FIELDS = ("refine", "layers", "model_nodes", "critical", "node", "x", "y", "day", "seconds")
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MAKE_WALL = os.path.join(ROOT, "examples", "wall", "make_wall.py")
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
import compare  # noqa: E402  (the reader of the fixed-column result files)


def numbers(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out += list(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def read_section_nodes(cm):
    with open(cm) as f:
        lines = f.read().splitlines()
    npt = int(lines[2][0:5])
    return [(float(l[10:20]), float(l[20:30])) for l in lines[3:3 + npt]]


def read_blocks(scs):
    """[(time, [value of each section node])] of a .scs file, by the result reader of the comparison tool."""
    blocks, _ = compare.parse_results(compare.read_lines(scs))
    return [(float(b["time"]), [compare.parse_num(f) for row in b["rows"] for f in row if f.strip()]) for b in blocks]


def one_run(program, refine, layers):
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([sys.executable, MAKE_WALL, "--layers", str(layers), "--refine", str(refine), d],
                       check=True, stdout=subprocess.DEVNULL)
        t0 = time.time()
        subprocess.run([program, "wall"], cwd=d, check=True, stdout=subprocess.DEVNULL)
        seconds = time.time() - t0
        nodes = read_section_nodes(os.path.join(d, "wall.cm"))
        blocks = read_blocks(os.path.join(d, "wall.scs"))
        with open(os.path.join(d, "wall.pra")) as f:
            model_nodes = sum(int(f.readline()[7 * k:7 * k + 7]) for k in (1, 3)) + 2
    best = max(((v, n, t) for t, vals in blocks for n, v in enumerate(vals, start=1)), key=lambda x: x[0])
    v, n, t = best
    return {"refine": refine, "layers": layers, "model_nodes": model_nodes, "critical": v, "node": n,
            "x": nodes[n - 1][0], "y": nodes[n - 1][1], "day": t, "seconds": seconds}


def plot(rows, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, ax = plt.subplots(figsize=(7, 4.2))
    for r in sorted({row["refine"] for row in rows}):
        sel = sorted((row for row in rows if row["refine"] == r), key=lambda row: row["layers"])
        ax.plot([row["layers"] for row in sel], [row["critical"] for row in sel], "o-", label=f"section {r}x")
    ax.set_title("wall: critical joint stress (largest of the run)")
    ax.set_xlabel("layers along the axis")
    ax.set_ylabel("joint stress [MPa]")
    ax.grid(True, alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def main():
    args = sys.argv[1:]
    opts = {"--layers": "1-16", "--refine": "1,2,4", "--program": os.path.join(ROOT, "build", "thermstress"),
            "--out": os.path.join(ROOT, "docs")}
    while args:
        if args[0] not in opts or len(args) < 2:
            sys.exit(__doc__)
        opts[args[0]] = args[1]
        args = args[2:]
    os.makedirs(opts["--out"], exist_ok=True)
    csv_path = os.path.join(opts["--out"], "convergence.csv")
    rows = []
    if os.path.exists(csv_path):  # runs already done are kept
        with open(csv_path) as f:
            for row in csv.DictReader(f):
                rows.append({k: (float(row[k]) if k in ("critical", "x", "y", "day", "seconds") else int(row[k]))
                             for k in FIELDS})
    done = {(row["refine"], row["layers"]) for row in rows}
    for r in numbers(opts["--refine"]):
        for n in numbers(opts["--layers"]):
            if (r, n) in done:
                continue
            row = one_run(opts["--program"], r, n)
            print(f"refine {r} layers {n}: {row['model_nodes']} nodes, critical {row['critical']:.3f} MPa "
                  f"at node {row['node']} day {row['day']:g}, {row['seconds']:.0f} s", file=sys.stderr)
            rows.append(row)
            rows.sort(key=lambda row: (row["refine"], row["layers"]))
            with open(csv_path, "w", newline="") as f:
                w = csv.DictWriter(f, fieldnames=FIELDS, extrasaction="ignore")
                w.writeheader()
                w.writerows(rows)
    print("| section | layers | model nodes | critical stress MPa | node | x m | y m | day | run s |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for row in rows:
        print(f"| {row['refine']}x | {row['layers']} | {row['model_nodes']} | {row['critical']:.3f} | {row['node']} |"
              f" {row['x']:.3f} | {row['y']:.3f} | {row['day']:g} | {row['seconds']:.0f} |")
    plot(rows, os.path.join(opts["--out"], "convergence.png"))


if __name__ == "__main__":
    main()
