#!/usr/bin/env python3
"""Variants of the wall example as member files.

The wall example is wall.member.toml beside this script (docs/member.md);
`thermrun wall.member.toml` analyses it.  This script writes what the member
file cannot say by itself: variants of it.  It reads the shipped member file,
changes the keys the options name, writes OUTDIR/BASE.member.toml and runs
`thermrun BASE.member.toml --write-only` there, which writes the classic file
set BASE.cm, .bar, .par, .cpi (temperatures and age tables from the heat
analysis) and BASE-heat.csv beside it.

Run:  python3 make_wall.py [options] [OUTDIR]
      (default OUTDIR: this folder, or ../wall-cracking with --cracking)
Options:
      --cracking        the cracking variant wall-cracking: restraint factors
                        0.8/0.8, 0.7/0.6, 0.6/0.5 while lift 1, 2, 3 is the
                        top lift, adiabatic rise 38 K at rate 0.9 /day
      --layers N        N solid layers along the axis (3)
      --refine R        every part's mesh_size divided by R (thermrun's mesher
                        keeps the grid lines off the bars: where a line of the
                        R-fold division would meet a bar it divides finer)
      --restraint A,B   axial and bending restraint factors of every lift
      --rise K          adiabatic temperature rise q_inf [K]

thermrun is ../../build/thermrun from this script, or where THERMRUN points.
Python 3.11 or later (tomllib), standard library only.
"""

import os
import re
import subprocess
import sys
import textwrap
import tomllib

HERE = os.path.dirname(os.path.abspath(__file__))
SHIPPED = os.path.join(HERE, "wall.member.toml")

# The cracking variant (--cracking): a harder restraint and a hotter mix, so
# that the footing joint cracks while the lifts are placed.
CRACKING = {"base": "wall-cracking", "restraint": [(0.8, 0.8), (0.7, 0.6), (0.6, 0.5)], "rise": 38.0, "rate": 0.9}


def number(v):
    """A number as TOML text: 0.1 rather than 0.09999999999999999."""
    return f"{float(v):.12g}" if float(v) != int(v) else f"{float(v):.1f}"


def substitute(text, pattern, replace, count=1):
    """re.sub that insists on `count` matches: a changed shipped file stops the script, not a silent no-op."""
    out, n = re.subn(pattern, replace, text, flags=re.M)
    if n != count:
        sys.exit(f"make_wall.py: {pattern!r} matched {n} times in the member file, not {count}")
    return out


def variant(base="wall", layers=None, refine=1, restraint=None, rise=None, rate=None, how=""):
    """The text of a variant of the shipped member file (the shipped text itself when nothing changes).

    restraint: one (axial, bending) pair for every lift, or a list of pairs, one per lift.
    how: the command that made it, for the file's opening comment.
    """
    with open(SHIPPED, encoding="utf-8") as f:
        text = f.read()
    shipped = tomllib.loads(text)
    nlifts = len(shipped["lift"])
    changes = []
    if base != "wall":
        text = substitute(text, r'^history = "wall-heat\.csv"', f'history = "{base}-heat.csv"')
    if layers is not None:
        text = substitute(text, r"^layers = \d+", f"layers = {int(layers)}")
        text = re.sub(r"in \d+ layers", f"in {int(layers)} layers", text)  # the comment on the length
        changes.append(f"{layers} layers")
    if refine != 1:
        def finer(m):
            sizes = [float(v) for v in m.group(1).strip("[]").split(",")]
            out = ", ".join(number(v / refine) for v in sizes)
            return "mesh_size = " + (f"[{out}]" if len(sizes) > 1 else out)
        given = sum("mesh_size" in p for p in shipped["part"]) + ("mesh_size" in shipped.get("section", {}))
        text = substitute(text, r"mesh_size = (\[[^\]]*\]|[0-9.eE+-]+)", finer, count=given)
        changes.append(f"every mesh_size divided by {refine}")
    if restraint is not None:
        pairs = list(restraint) if isinstance(restraint[0], (tuple, list)) else [tuple(restraint)] * nlifts
        if len(pairs) != nlifts:
            sys.exit(f"make_wall.py: {len(pairs)} restraint pairs for {nlifts} lifts")
        it = iter(pairs)
        text = substitute(text, r"restraint = \[[^\]]*\]",
                          lambda m: "restraint = [{}, {}]".format(*(number(v) for v in next(it))), count=nlifts)
        changes.append("restraint factors " + ", ".join(f"{a:g}/{b:g}" for a, b in pairs))
    if rise is not None:
        text = substitute(text, r"^q_inf = [0-9.eE+-]+", f"q_inf = {number(rise)}")
        changes.append(f"adiabatic rise {rise:g} K")
    if rate is not None:
        text = substitute(text, r"^rate = [0-9.eE+-]+", f"rate = {number(rate)}")
        changes.append(f"rate {rate:g}/day")
    if base == "wall" and not changes:
        return text
    # the shipped file's opening comment describes the shipped files: say what this one is
    head = textwrap.wrap(f"{base}: the wall example (examples/wall/wall.member.toml) with "
                         f"{', '.join(changes) or 'no change'}; written by {how or 'examples/wall/make_wall.py'}.  "
                         f"thermrun {base}.member.toml analyses it.  Units: metres, MPa, degrees Celsius, days.  "
                         "Keys: docs/member.md.", 76, initial_indent="# ", subsequent_indent="# ",
                         break_on_hyphens=False)
    lines = text.splitlines()
    while lines and lines[0].startswith("#"):
        lines.pop(0)
    text = "\n".join(head + lines) + "\n"
    tomllib.loads(text)  # still TOML
    return text


def thermrun_program():
    program = os.environ.get("THERMRUN", os.path.join(HERE, "..", "..", "build", "thermrun"))
    if not os.path.exists(program):
        sys.exit(f"thermrun not found at {program}: build it first (tools/setup.sh thermrun) or set THERMRUN")
    return os.path.abspath(program)


def write(outdir, base, text, quiet=False):
    """Writes OUTDIR/BASE.member.toml and has thermrun write the classic files beside it."""
    os.makedirs(outdir, exist_ok=True)
    name = base + ".member.toml"
    with open(os.path.join(outdir, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    status = subprocess.call([thermrun_program(), name, "--write-only"] + (["--quiet"] if quiet else []), cwd=outdir)
    if status != 0:
        sys.exit(f"thermrun stopped with status {status}")
    with open(os.path.join(outdir, base + ".cm")) as f:
        npt, nelc = (int(v) for v in f.read().splitlines()[2].split())
    with open(os.path.join(outdir, base + ".par")) as f:
        layers = int(f.readline()[10:20])
    with open(os.path.join(outdir, base + ".bar")) as f:
        nss = sum(1 for line in f if line.strip())
    print(f"{base}: {npt} section nodes, {nelc} section elements, {nss} bars, {layers} layers,"
          f" {(layers + 2) * npt + nss * (layers + 1) + 2} model nodes")


USAGE = "usage: make_wall.py [--cracking] [--layers N] [--refine R] [--restraint A,B] [--rise K] [OUTDIR]"


def main(args):
    given = list(args)
    options, outdir = {}, None
    while args:
        flag = args.pop(0)
        try:
            if flag in ("-h", "--help"):
                print(__doc__)
                return
            if flag == "--cracking":
                options.update({k: v for k, v in CRACKING.items() if k not in options})
            elif flag == "--layers" and args:
                options["layers"] = int(args.pop(0))
            elif flag == "--refine" and args:
                options["refine"] = int(args.pop(0))
            elif flag == "--restraint" and args:
                options["restraint"] = tuple(float(v) for v in args.pop(0).split(","))
                if len(options["restraint"]) != 2:
                    sys.exit(USAGE)
            elif flag == "--rise" and args:
                options["rise"] = float(args.pop(0))
            elif not flag.startswith("-") and outdir is None:
                outdir = flag
            else:
                sys.exit(USAGE)
        except ValueError:
            sys.exit(USAGE)
    base = options.get("base", "wall")
    how = " ".join(["examples/wall/make_wall.py"] + [a for a in given if a != outdir])
    text = variant(how=how, **options)
    if outdir is None:
        outdir = HERE if base == "wall" else os.path.join(HERE, "..", base)
        if base == "wall" and options:
            sys.exit("make_wall.py: give an OUTDIR for a variant (it would replace the shipped example)")
    write(outdir, base, text)


if __name__ == "__main__":
    main(sys.argv[1:])
