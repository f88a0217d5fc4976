#!/usr/bin/env python3
"""Benchmark of thermheat: a section of about 5,000 nodes over 28 days.

A block 5.0 m wide and 2.5 m high of 100 x 50 square elements (5,151 nodes),
cast in three lifts on days 0, 7 and 14, with formwork on the sides for two
days, a film to the air everywhere else and to the ground below, a daily air
cycle; one time point a day, 1-hour steps (672 sub-steps).  Writes the files
into a temporary folder, runs thermheat three times and reports the best wall
time, then the same for the shipped wall example.

Run:  python3 bench/heat_bench.py [path/to/thermheat]   (standard library only)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "thermheat")
NX, NY, WIDTH, HEIGHT = 100, 50, 5.0, 2.5
LIFT_ROWS = [(0, 17), (17, 34), (34, 50)]
PLACE_POINT = [1, 8, 15]  # time points of days 0, 7, 14
TIMES = [float(d) for d in range(29)]


def write_case(folder):
    npt, nel = (NX + 1) * (NY + 1), NX * NY
    cm = ["BENCHMARK BLOCK", "100 x 50 elements", f"{npt:5d}{nel:5d}"]
    for j in range(NY + 1):
        for i in range(NX + 1):
            cm.append(f"{j * (NX + 1) + i + 1:10d}{WIDTH * i / NX:10.4f}{HEIGHT * j / NY:10.4f}")
    e = 0
    for g, (r0, r1) in enumerate(LIFT_ROWS, start=1):
        for j in range(r0, r1):
            for i in range(NX):
                n1 = j * (NX + 1) + i + 1
                e += 1
                cm.append(f"{e:10d}{n1:10d}{n1 + 1:10d}{n1 + NX + 2:10d}{n1 + NX + 1:10d}{g:10d}")
    ngrp, ntim = len(LIFT_ROWS), len(TIMES)
    p = ["BENCHMARK", "", "", ""]
    for label, v in (("NPT", npt), ("NELH", nel), ("NSS", 0), ("NSKP", 0), ("-", 0), ("NGRP", ngrp),
                     ("-", 0), ("-", 0), ("NTIM", ntim)):
        p.append(f"{label:<22s}{v:5d}")
    p += [f"{'ALPHA':<22s}{1e-5:10.2E}", "", "", f"{'ES':<22s}{200000.0:10.3f}", "", "", "", ""]
    p += ["node"] * npt + ["", "ELEMENTS", ""] + ["elem"] * nel + ["", "BARS", ""] + ["", "LIFTS", ""]
    p += [f"{'LIFT':<25s}{0:5d}{0:5d}{'':10s}{k:5d}" for k in PLACE_POINT]
    for g in range(ngrp):
        p += [f"LIFT {g + 1}", ""]
    p += ["", "REMARKS", ""]
    for g in range(ngrp):
        p += [f"LIFT {g + 1}", ""]
    p += ["", "TIME POINTS", ""] + [f"{k + 1:5d}{t:10.3f}" for k, t in enumerate(TIMES)]
    p += ["TEMPERATURES", ""]
    for k in range(ntim):
        p.append(f"time point {k + 1}")
        for i in range(0, npt, 10):
            p.append("".join(f"{0.0:8.2f}" for _ in range(min(10, npt - i))))
    p += ["STRENGTH", ""]
    for g in range(ngrp):
        p += [f"LIFT {g + 1}", ""] + [f"{'':5s}{1.0:10.3f}{1.0:10.3f}"] * ntim
    p += ["MODULUS", ""]
    for g in range(ngrp):
        p += [f"LIFT {g + 1}", ""] + [f"{'':5s}{1.0:10.3f}"] * ntim
    p += ["", "LOAD FACTORS", ""] + [f"{g + 1:5d}{1.0:10.3f}{1.0:10.3f}" for g in range(ngrp)]
    toml = """mesh = "bench.cm"
parameters = "bench.cpi"
[solution]
step = 0.0416666666667
[concrete]
placing_temperature = 18.0
density = 2400.0
specific_heat = 1000.0
conductivity = 2.5
q_inf = 40.0
rate = 0.9
[[lift]]
[[lift]]
[[lift]]
[ambient]
mean = 14.0
amplitude = 5.0
peak = 0.3
[ground]
temperature = 12.0
h = 3.0
[[boundary]]
faces = "all"
h = 12.0
[[formwork]]
faces = "sides"
h = 4.0
days = 2.0
"""
    for name, text in (("bench.cm", "\n".join(cm) + "\n"), ("bench.cpi", "\n".join(p) + "\n"), ("bench.toml", toml)):
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


def best_of(runs, args, folder):
    best, report = None, ""
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run([os.path.abspath(PROGRAM)] + args, cwd=folder, capture_output=True, text=True)
        wall = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(done.stdout + done.stderr)
        if best is None or wall < best:
            best, report = wall, done.stderr.strip()
    return best, report


def main():
    folder = tempfile.mkdtemp(prefix="heat-bench-")
    try:
        write_case(folder)
        wall, report = best_of(3, ["bench.toml"], folder)
        print(f"5,151-node block, 28 days, 1-hour steps: {wall:.2f} s (best of 3)\n  {report}")
        for ext in (".cm", ".cpi", ".toml"):
            shutil.copy(os.path.join(HERE, "..", "examples", "wall", "wall" + ext), folder)
        wall, report = best_of(5, ["wall.toml"], folder)
        print(f"wall example, 28 days: {wall:.3f} s (best of 5)\n  {report}")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
