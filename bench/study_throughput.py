#!/usr/bin/env python3
"""Throughput of thermstudy on the shipped wall: N variants run locally
against N times the single run, and the driver's own cost per case.

    bench/study_throughput.py [--cases 200] [--jobs 2] [--overhead-cases 20]
        [--work DIR] [--keep-pictures DIR]

1. The single run: thermrun --quiet --no-pictures on the wall with the
   study's settings (iteration secant), three times; the median T1.
2. The study: examples/wall-study/wall-mc.toml with samples = N - 1 (and
   its mean case: N cases), run by thermstudy -j JOBS into a fresh folder;
   its wall clock W against N x T1 and N x T1 / JOBS.
3. The overhead per case: the same study with --overhead-cases cases run
   by thermstudy -j 1, then its end once more alone (thermstudy collect:
   the tables, pictures and report, Tc); (W1 - sum of the cases' own run
   times - Tc) / cases is what the driver adds to each case in wall clock
   (writing the case, starting thermrun, reading its figures, the record).

With --keep-pictures the pictures of the N-case Monte Carlo are copied there
(the README's).  Prints a Markdown table.
"""
import argparse
import csv
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BUILD = os.path.join(ROOT, "build")


def study_copy(folder, samples):
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(ROOT, "examples", "wall", "wall.member.toml"), folder)
    text = open(os.path.join(ROOT, "examples", "wall-study", "wall-mc.toml")).read()
    text = text.replace('member = "../wall/wall.member.toml"', 'member = "wall.member.toml"')
    text = re.sub(r"(?m)^samples = \d+", "samples = %d" % samples, text)
    path = os.path.join(folder, "wall-mc.toml")
    open(path, "w").write(text)
    return path


def run_study(path, jobs):
    start = time.monotonic()
    subprocess.run([os.path.join(BUILD, "thermstudy"), path, "-j", str(jobs), "--quiet"], check=True,
                   stdout=subprocess.DEVNULL)
    wall = time.monotonic() - start
    with open(path[:-len(".toml")] + ".csv", newline="") as f:
        rows = list(csv.DictReader(f))
    return wall, rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--cases", type=int, default=200)
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--overhead-cases", type=int, default=20)
    ap.add_argument("--work", default=os.path.join(BUILD, "study-bench"))
    ap.add_argument("--keep-pictures")
    a = ap.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)

    single = os.path.join(a.work, "single")
    os.makedirs(single)
    shutil.copy(os.path.join(ROOT, "examples", "wall", "wall.member.toml"), single)
    text = open(os.path.join(single, "wall.member.toml")).read().replace('iteration = "initial"', 'iteration = "secant"')
    open(os.path.join(single, "wall.member.toml"), "w").write(text)
    times = []
    for _ in range(3):
        start = time.monotonic()
        subprocess.run([os.path.join(BUILD, "thermrun"), "wall.member.toml", "--quiet", "--no-pictures"], cwd=single,
                       check=True, stdout=subprocess.DEVNULL)
        times.append(time.monotonic() - start)
    t1 = statistics.median(times)

    wall, rows = run_study(study_copy(os.path.join(a.work, "many"), a.cases - 1), a.jobs)
    ok = sum(r["status"] == "ok" for r in rows)
    own = sum(float(r["run_time"]) for r in rows if r["run_time"])

    path1 = study_copy(os.path.join(a.work, "overhead"), a.overhead_cases - 1)
    w1, rows1 = run_study(path1, 1)
    own1 = sum(float(r["run_time"]) for r in rows1 if r["run_time"])
    # the study's end (tables, pictures, the worst case's report) once more, alone
    start = time.monotonic()
    subprocess.run([os.path.join(BUILD, "thermstudy"), "collect", path1, "--quiet"], check=True, stdout=subprocess.DEVNULL)
    collect = time.monotonic() - start
    overhead = (w1 - own1 - collect) / len(rows1)

    load = open("/proc/loadavg").read().split()[:3]
    print("| what | figure |")
    print("|---|---:|")
    print("| single run of the wall (median of 3), T1 | %.2f s |" % t1)
    print("| %d cases (%d ran), -j %d: wall clock W | %.1f s |" % (len(rows), ok, a.jobs, wall))
    print("| %d x T1 | %.1f s |" % (len(rows), len(rows) * t1))
    print("| %d x T1 / %d | %.1f s |" % (len(rows), a.jobs, len(rows) * t1 / a.jobs))
    print("| W / (%d x T1) | %.3f |" % (len(rows), wall / (len(rows) * t1)))
    print("| sum of the cases' own run times | %.1f s (mean %.2f s) |" % (own, own / len(rows)))
    print("| %d cases, -j 1: wall clock W1, sum of own run times | %.1f s, %.1f s |" % (len(rows1), w1, own1))
    print("| the study's end alone (thermstudy collect: tables, pictures, report), Tc | %.1f s |" % collect)
    print("| driver overhead per case, (W1 - sum - Tc) / cases | %.3f s |" % overhead)
    print("| load average at the end | %s |" % " ".join(load))
    if a.keep_pictures:
        for name in ("wall-mc_index.png", "wall-mc_probability.png"):
            src = os.path.join(a.work, "many", name)
            if os.path.exists(src):
                shutil.copy(src, a.keep_pictures)
        shutil.copy(os.path.join(a.work, "many", "wall-mc.sum"), os.path.join(a.keep_pictures, "wall-mc-200.sum"))


if __name__ == "__main__":
    sys.exit(main())
