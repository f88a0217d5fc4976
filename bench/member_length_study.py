#!/usr/bin/env python3
"""Runs variants of a member file through thermrun and tabulates what decides
the verdict: the governing crack index of the joint and of the solids (and
their days), the largest joint stress, the cracked joint springs, the largest
opening, the largest bar stress, the steps not converged, the joint springs
marked as cracked whose stress never reached their strength, and the time.

    bench/member_length_study.py MEMBER.toml [--lengths 1,2,3,6,12,24]
        [--layer-thickness 2.0] [--layers 1,3,6] [--set TABLE.KEY=VALUE ...]
        [--sub 'REGEX=>REPLACEMENT' ...] [--label TEXT] [--thermrun PATH]
        [--work DIR] [--csv FILE]

--lengths runs one variant per member length, with the number of layers
chosen to keep a layer about --layer-thickness long (at least 1); --layers
runs one variant per number of layers at the file's own length (or with
--lengths, at every length); without either, one run of the file as it is
(after --set and --sub).  --set KEY=VALUE sets a key of a table
([member] length = 6: member.length=6; a string needs its quotes:
analysis.iteration='"secant"'); --sub replaces a regular expression in the
whole file (the lifts' restraint lists).  Every run copies the member file
into a folder of its own under --work (kept for inspection), runs
`thermrun --quiet` there without pictures (THERMRUN_PYTHON=/nonexistent) and
reads BASE.steps.csv, BASE.joints.csv and BASE.bars.csv.  Prints a Markdown
table; --csv also writes the rows as CSV.  Run one analysis at a time.
"""
import argparse
import csv
import math
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_THERMRUN = os.path.join(HERE, "..", "build", "thermrun")


def set_key(text, table, key, value):
    """Sets `key = value` in the [table] of a TOML text (inserted after the
    header when missing, the table appended when missing); keeps a comment
    that follows the value."""
    lines = text.split("\n")
    header = re.compile(r"^\s*\[" + re.escape(table) + r"\]\s*(#.*)?$")
    start = next((i for i, l in enumerate(lines) if header.match(l)), None)
    if start is None:
        return text.rstrip("\n") + "\n\n[%s]\n%s = %s\n" % (table, key, value)
    end = next((i for i in range(start + 1, len(lines)) if re.match(r"^\s*\[", lines[i])), len(lines))
    pattern = re.compile(r"^(\s*" + re.escape(key) + r"\s*=\s*)([^#]*?)(\s*#.*)?$")
    for i in range(start + 1, end):
        m = pattern.match(lines[i])
        if m:
            lines[i] = m.group(1) + value + (m.group(3) or "")
            return "\n".join(lines)
    lines.insert(start + 1, "%s = %s" % (key, value))
    return "\n".join(lines)


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def number(v):
    return float(v) if v not in ("", None) else math.nan


def measure(folder, base):
    """The figures of one finished run."""
    steps = read_csv(os.path.join(folder, base + ".steps.csv"))
    joints = read_csv(os.path.join(folder, base + ".joints.csv"))
    bars_path = os.path.join(folder, base + ".bars.csv")
    bars = read_csv(bars_path) if os.path.exists(bars_path) else []
    r = {}

    def smallest(column, where_column):
        best = None
        for s in steps:
            v = number(s[column])
            if not math.isnan(v) and (best is None or v < best[0]):
                best = (v, float(s["day"]), s[where_column])
        return best or (math.nan, math.nan, "")

    r["joint_ci"], r["joint_day"], r["joint_node"] = smallest("min_joint_crack_index", "node")
    r["solid_ci"], r["solid_day"], r["solid_element"] = smallest("min_element_crack_index", "element")
    r["not_converged"] = sum(1 for s in steps if s["converged"] != "1")
    r["steps"] = len(steps)
    r["passes"] = sum(int(s["passes"]) for s in steps)

    placed = [j for j in joints if j["placed"] == "1"]
    top = max(placed, key=lambda j: float(j["stress"]))
    r["joint_stress"], r["joint_stress_day"], r["joint_stress_node"] = float(top["stress"]), float(top["day"]), top["node"]
    r["opening"] = max((float(j["opening"]) for j in joints), default=0.0)

    # Per node: did it leave the elastic state; did its stress exceed its
    # strength in a converged step; and, in the step it first left the
    # elastic state (when that step converged), had its normal displacement
    # delta = stress / PKN + opening reached the yield opening strength / PKN?
    # A spring that yielded in a converged state has (it stands on its
    # falling softening line); one marked by an overshooting pass and
    # unloaded towards the origin within the step has not: a mark.
    with open(os.path.join(folder, base + ".par")) as f:
        pkn = float(re.split(r"[,\s]+", f.readlines()[2].strip())[0])
    converged = {s["step"] for s in steps if s["converged"] == "1"}
    left, above, yielded, ratio, unconverged = set(), set(), set(), {}, set()
    for j in joints:
        n = j["node"]
        stress, strength, opening = float(j["stress"]), float(j["strength"]), float(j["opening"])
        if stress > strength and j["step"] in converged:
            above.add(n)
        if j["state"] != "elastic" and n not in left:
            left.add(n)
            if j["step"] not in converged:
                unconverged.add(n)
            ratio[n] = (stress + pkn * opening) / strength if strength > 0.0 else math.inf
            if ratio[n] >= 1.0 - 1e-6:
                yielded.add(n)
    r["cracked"] = len(left)
    stress_marks = sorted(left - above, key=int)    # stress <= strength in every converged row
    marks = sorted(left - yielded - unconverged, key=int)  # marked short of the yield opening
    r["marked_unconverged"] = len(unconverged)       # first marked in a step that did not converge
    r["stress_marks"] = len(stress_marks)
    r["marks"] = len(marks)
    r["marks_nodes"] = " ".join(marks)
    r["marks_ratio"] = max((ratio[n] for n in marks), default=math.nan)  # largest delta / yield opening in the marking step
    r["springs"] = len({j["node"] for j in joints})

    if bars:
        top = max(bars, key=lambda b: float(b["stress"]))
        low = min(bars, key=lambda b: float(b["stress"]))
        r["bar_max"], r["bar_max_day"], r["bar_max_bar"] = float(top["stress"]), float(top["day"]), top["bar"]
        r["bar_min"] = float(low["stress"])
    else:
        r["bar_max"] = r["bar_max_day"] = r["bar_min"] = math.nan
        r["bar_max_bar"] = ""
    return r


def run_variant(member, label, sets, subs, thermrun, work):
    text = open(member).read()
    for table, key, value in sets:
        text = set_key(text, table, key, value)
    for pattern, replacement in subs:
        text, n = re.subn(pattern, replacement, text)
        if n == 0:
            sys.exit("--sub %r matched nothing in %s" % (pattern, member))
    folder = os.path.join(work, re.sub(r"[^A-Za-z0-9_.=-]+", "_", label))
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    name = os.path.basename(member)
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)
    base = re.sub(r"(\.member)?\.toml$", "", name)
    env = dict(os.environ, THERMRUN_PYTHON="/nonexistent")
    t0 = time.monotonic()
    p = subprocess.run([os.path.abspath(thermrun), name, "--quiet"], cwd=folder, env=env,
                       capture_output=True, text=True)
    seconds = time.monotonic() - t0
    if p.returncode != 0:
        sys.stderr.write(p.stdout + p.stderr)
        sys.exit("thermrun failed (status %d) on variant %s in %s" % (p.returncode, label, folder))
    r = measure(folder, base)
    r["label"], r["seconds"] = label, seconds
    return r


COLUMNS = [("variant", "label", "%s"), ("joint I", "joint_ci", "%.3f"), ("day", "joint_day", "%g"),
           ("node", "joint_node", "%s"), ("solid I", "solid_ci", "%.3f"), ("day", "solid_day", "%g"),
           ("max joint stress [MPa]", "joint_stress", "%.3f"), ("day", "joint_stress_day", "%g"),
           ("cracked springs", "cracked", "%d"), ("largest opening [m]", "opening", "%.3g"),
           ("max bar stress [MPa]", "bar_max", "%.1f"), ("min bar stress [MPa]", "bar_min", "%.1f"),
           ("never above strength", "stress_marks", "%d"), ("marked short of yield", "marks", "%d"),
           ("marked in unconverged step", "marked_unconverged", "%d"), ("steps not converged", "not_converged", "%d"),
           ("passes", "passes", "%d"), ("time [s]", "seconds", "%.1f")]


def table(rows):
    out = ["| " + " | ".join(c[0] for c in COLUMNS) + " |", "|" + "---|" * len(COLUMNS)]
    for r in rows:
        out.append("| " + " | ".join((fmt % r[key]) if not (isinstance(r[key], float) and math.isnan(r[key])) else "–"
                                     for _, key, fmt in COLUMNS) + " |")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("member")
    ap.add_argument("--lengths")
    ap.add_argument("--layer-thickness", type=float, default=2.0)
    ap.add_argument("--layers")
    ap.add_argument("--set", action="append", default=[])
    ap.add_argument("--sub", action="append", default=[])
    ap.add_argument("--label", default="")
    ap.add_argument("--thermrun", default=DEFAULT_THERMRUN)
    ap.add_argument("--work", default="/tmp/member_study")
    ap.add_argument("--csv")
    a = ap.parse_args()

    sets = []
    for s in a.set:
        key, _, value = s.partition("=")
        table_name, _, k = key.rpartition(".")
        if not table_name or not value:
            sys.exit("--set TABLE.KEY=VALUE, not %r" % s)
        sets.append((table_name, k, value))
    subs = []
    for s in a.sub:
        if "=>" not in s:
            sys.exit("--sub 'REGEX=>REPLACEMENT', not %r" % s)
        subs.append(tuple(s.split("=>", 1)))

    variants = []
    lengths = [float(v) for v in a.lengths.split(",")] if a.lengths else [None]
    for L in lengths:
        layer_counts = [int(v) for v in a.layers.split(",")] if a.layers else [None]
        for n in layer_counts:
            extra, label = [], a.label
            if L is not None:
                if n is None:
                    n = max(1, round(L / a.layer_thickness))
                extra.append(("member", "length", "%g" % L))
                label += ("" if not label else " ") + "L=%g" % L
            if n is not None:
                extra.append(("member", "layers", "%d" % n))
                label += ("" if not label else " ") + "NLAY=%d" % n
            variants.append((label or "as given", sets + extra))

    rows = []
    for label, s in variants:
        r = run_variant(a.member, label, s, subs, a.thermrun, a.work)
        rows.append(r)
        sys.stderr.write("%s: done in %.1f s\n" % (label, r["seconds"]))
    print(table(rows))
    for r in rows:
        if r["marks"]:
            print("\n%s: springs marked cracked whose converged displacement in that step was short of "
                  "the yield opening: %s (largest displacement / yield opening %.3f)" % (r["label"], r["marks_nodes"], r["marks_ratio"]))
    if a.csv:
        with open(a.csv, "w", newline="") as f:
            w = csv.DictWriter(f, fieldnames=sorted(rows[0].keys()))
            w.writeheader()
            w.writerows(rows)


if __name__ == "__main__":
    main()
