#!/usr/bin/env python3
"""Generate the input set of the wall example (wall.cpi, wall.cm, wall.bar, wall.par).

The member is a reinforced concrete retaining-type wall on a strip footing,
cast in three lifts:

    lift 1  footing          2.4 m wide x 0.6 m high, cast on day 0
    lift 2  lower wall lift  0.6 m thick x 1.2 m high, cast on day 5
    lift 3  upper wall lift  0.6 m thick x 1.2 m high, cast on day 12

(as set by FOOT_X, FOOT_DY, WALL_X0/WALL_X1, LIFT_DY and PLACE_DAYS below).

Section coordinates: x across the member (footing width / wall thickness),
y upwards (height).  The member axis runs along the wall; MEMBER_LENGTH of it
is modelled and divided into N_LAYERS layers.  Units: metres, MPa (MN/m2),
days, degrees Celsius.

The nodal temperatures come from thermheat, the heat analysis of this
repository (docs/thermheat.md): the script writes the keyword file wall.toml
from the thermal data below and runs thermheat on the files it has written,
which fills the temperature blocks of wall.cpi.  thermheat computes the
transient heat conduction on the section's elements of the lifts placed so
far, with

  * the heat of hydration of every placed lift released as a source: the
    adiabatic temperature rise Q(age) = ADIAB_RISE * (1 - exp(-HYD_RATE * age));
  * convection to the air at all exposed faces (formwork on the vertical
    faces of a lift for FORM_DAYS after its placement, a lower film
    coefficient there), and to the ground under the footing;
  * a daily cycle of the air temperature;
  * the nodes of a lift not yet placed held at the air temperature; a lift
    starts at PLACE_TEMP at its placement time.

thermheat is found as ../../build/thermheat from this script, or where the
environment variable THERMHEAT points.

Material tables per lift and time point, from the age of the lift
(age = time - placement time):

  maturity factor   beta(age) = exp(S_CEMENT * (1 - sqrt(28 / age)))
  Young's modulus   E(age)  = E28 * beta(age)        (0 before and at placement)
  tensile strength  ft(age) = FT28 * beta(age)       (joint strength of the lift)
  compressive str.  fc(age) = FC28 * beta(age)       (stored only, for reference)

The joint strength is never written below QMIN: a lift that is not yet placed
(or is just being placed) carries no load, and a small positive strength keeps
its joint springs from being marked as cracked at zero stress.

Run:  python3 make_wall.py          (writes the four files next to this script)
      python3 make_wall.py OUTDIR   (writes them into OUTDIR)
Options (for mesh-convergence studies; neither changes the shipped example):
      --layers N   N solid layers along the axis instead of N_LAYERS
      --refine R   every section element split into R x R (thermheat then
                   computes the temperatures on the refined section), and a
                   bar that would lie on a new grid line is moved by
                   BAR_NUDGE across it
      python3 make_wall.py --cracking [OUTDIR]
                   the cracking variant, wall-cracking.*, by default into
                   ../wall-cracking
      --restraint A,B   the axial and bending restraint factors A and B for
                   every lift (a harsher member: 1,1 holds it in full)
      --rise K     the adiabatic temperature rise ADIAB_RISE [K]
Standard library only.
"""

import math
import os
import subprocess
import sys

# ---------------------------------------------------------------------------
# Parameters
# ---------------------------------------------------------------------------

BASE = "wall"                      # base name of the file set

# Geometry of the section [m]
FOOT_X = [0.0, 0.3, 0.6, 0.9, 1.05, 1.2, 1.35, 1.5, 1.8, 2.1, 2.4]  # grid lines across the footing
WALL_X0, WALL_X1 = 0.9, 1.5        # wall faces (must be grid lines of FOOT_X)
FOOT_DY = [0.2, 0.2, 0.2]          # element heights of the footing (lift 1)
LIFT_DY = [[0.2] * 6, [0.2] * 6]   # element heights of the wall lifts 2 and 3

# Member along its axis
MEMBER_LENGTH = 6.0                # modelled length of the wall [m]
N_LAYERS = 3                       # solid layers along the axis

# Placement of the lifts [days] (lift 1 first, at day 0)
PLACE_DAYS = [0.0, 5.0, 12.0]

# Time points [days]: quarter days for the first day after each placement,
# then coarser up to 28 days.
TIMES = [0.0, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0,
         5.0, 5.25, 5.5, 5.75, 6.0, 6.5, 7.0, 8.0, 9.0, 10.0, 11.0,
         12.0, 12.25, 12.5, 12.75, 13.0, 13.5, 14.0, 15.0, 16.0, 17.0, 18.0,
         20.0, 22.0, 24.0, 26.0, 28.0]

# Thermal data
CONDUCTIVITY = 2.5                 # W/(m K)
DENSITY = 2400.0                   # kg/m3 (rho c = 2.4e6 J/(m3 K))
SPECIFIC_HEAT = 1000.0             # J/(kg K)
ADIAB_RISE = 32.0                  # adiabatic temperature rise at full hydration [K] (slag cement)
HYD_RATE = 0.7                     # hydration rate constant [1/day]
PLACE_TEMP = 18.0                  # temperature of the fresh concrete [C]
AIR_MEAN = 14.0                    # mean air temperature [C]
AIR_AMPL = 5.0                     # amplitude of the daily cycle [K]
AIR_PEAK = 0.30                    # time of day of the warmest air (day 0 = casting start, 08:00)
GROUND_TEMP = 12.0                 # temperature of the ground under the footing [C]
H_AIR = 12.0                       # film coefficient of a free face [W/(m2 K)]
H_FORM = 4.0                       # film coefficient through the formwork [W/(m2 K)]
H_GROUND = 3.0                     # film coefficient to the ground [W/(m2 K)]
FORM_DAYS = 2.0                    # formwork stays on the vertical faces this long after placement

# Concrete (C30/37 type) and steel
E28 = 30000.0                      # Young's modulus at 28 days [MPa]
FT28 = 2.9                         # tensile strength at 28 days [MPa]
FC28 = 38.0                        # compressive strength at 28 days [MPa]
S_CEMENT = 0.25                    # strength development coefficient of the cement
QMIN = 0.1                         # smallest joint strength written [MPa]
POISSON = 0.2
ALPHA = 1.0e-5                     # thermal expansion of concrete and steel [1/K]
ES = 200000.0                      # Young's modulus of the bars [MPa]
FY_BAR = 400.0                     # yield stress of the bars [MPa]
BAR_AREA = 2.01e-4                 # one 16 mm bar [m2]

# Bond law of the bars: slip at peak bond, peak bond stress, exponent of the
# ascending branch, s2/s1, s3/s1
BOND_S1 = 0.0006                   # [m]
BOND_TAUMAX = 10.0                 # [MPa]
BOND_ALPHA = 0.4
BOND_S2_S1 = 1.0
BOND_S3_S1 = 1.67

# Joint at the far end face: normal stiffness per unit area [MPa/m] and the
# softening multipliers of the yield opening
JOINT_PKN = 1.0e6
JOINT_PCD1 = 3.0
JOINT_PCD2 = 15.0

ITMAX = 30                         # correction passes per step

# Restraint of the whole member by its surroundings while lift g is the
# highest placed lift: the axial and the bending load factor, the share of the
# section's free mean elongation and free curvature that is held (1 = fully
# restrained, 0 = free).  The strain differences between the lifts inside the
# section (wall against footing) are held by the section itself.
RESTRAINT = [(0.5, 0.5), (0.6, 0.5), (0.6, 0.5)]

# Bars along the axis, per lift: (label, x, y) in the section; each must lie
# strictly inside a section element.  Horizontal wall bars: one 16 mm bar at
# 0.4 m per face (about 12 mm bars at 0.2 m).
COVER = 0.05
BARS = [
    # lift 1, footing: bottom layer, then top layer
    [("footing bottom", x, 0.07) for x in (0.15, 0.45, 0.75, 1.125, 1.275, 1.65, 1.95, 2.25)]
    + [("footing top", x, 0.53) for x in (0.15, 0.75, 1.65, 2.25)],
    # lift 2, lower wall: both faces
    [("wall face", x, y) for y in (0.7, 1.1, 1.5) for x in (WALL_X0 + COVER, WALL_X1 - COVER)],
    # lift 3, upper wall: both faces
    [("wall face", x, y) for y in (1.9, 2.3, 2.7) for x in (WALL_X0 + COVER, WALL_X1 - COVER)],
]

# ---------------------------------------------------------------------------
# Section mesh
# ---------------------------------------------------------------------------


BAR_NUDGE = 0.005                  # [m], see --refine


def refine_mesh(r):
    """Splits every grid interval of the section into r (the --refine option)."""
    global FOOT_X, FOOT_DY, LIFT_DY
    FOOT_X = [round(a + (b - a) * i / r, 6) for a, b in zip(FOOT_X[:-1], FOOT_X[1:]) for i in range(r)] + [FOOT_X[-1]]
    FOOT_DY = [dy / r for dy in FOOT_DY for _ in range(r)]
    LIFT_DY = [[dy / r for dy in dys for _ in range(r)] for dys in LIFT_DY]


def nudge_bars(r):
    """Moves a bar off a grid line of the refined mesh (the --refine option)."""
    global BARS
    if r == 1:
        return
    nodes, elems = build_mesh()
    xs = {x for x, y in nodes}
    ys = {y for x, y in nodes}
    on = lambda v, lines: any(abs(v - w) < 1e-9 for w in lines)
    BARS = [[(label, x + (BAR_NUDGE if on(x, xs) else 0.0), y + (BAR_NUDGE if on(y, ys) else 0.0))
             for label, x, y in glist] for glist in BARS]


def build_mesh():
    """Nodes row by row from the bottom (left to right), elements lift by lift."""
    ys = [0.0]
    for dy in FOOT_DY:
        ys.append(round(ys[-1] + dy, 6))
    foot_top = ys[-1]
    row_group = [1] * len(FOOT_DY)           # lift of each element row
    for g, dys in enumerate(LIFT_DY, start=2):
        for dy in dys:
            ys.append(round(ys[-1] + dy, 6))
            row_group.append(g)
    wall_x = [x for x in FOOT_X if WALL_X0 - 1e-9 <= x <= WALL_X1 + 1e-9]

    nodes = []                               # (x, y), node i = nodes[i-1]
    index = {}
    for y in ys:
        for x in (FOOT_X if y <= foot_top + 1e-9 else wall_x):
            index[(x, y)] = len(nodes) + 1
            nodes.append((x, y))

    elems = []                               # (n1, n2, n3, n4, group)
    for g in range(1, len(PLACE_DAYS) + 1):
        for r, rg in enumerate(row_group):
            if rg != g:
                continue
            y0, y1 = ys[r], ys[r + 1]
            xs = FOOT_X if g == 1 else wall_x
            for x0, x1 in zip(xs[:-1], xs[1:]):
                elems.append((index[(x0, y0)], index[(x1, y0)], index[(x1, y1)],
                              index[(x0, y1)], g))
    return nodes, elems


def find_host(nodes, elems, x, y):
    for k, (n1, n2, n3, n4, g) in enumerate(elems, start=1):
        if nodes[n1 - 1][0] < x < nodes[n2 - 1][0] and nodes[n1 - 1][1] < y < nodes[n4 - 1][1]:
            return k, g
    return None, None


# ---------------------------------------------------------------------------
# Age functions
# ---------------------------------------------------------------------------


def beta(age):
    if age <= 0.0:
        return 0.0
    return math.exp(S_CEMENT * (1.0 - math.sqrt(28.0 / age)))


def air_temp(t):
    return AIR_MEAN + AIR_AMPL * math.cos(2.0 * math.pi * (t - AIR_PEAK))


# ---------------------------------------------------------------------------
# Temperatures by thermheat
# ---------------------------------------------------------------------------


def heat_keywords():
    """The keyword file of thermheat for this example (wall.toml)."""
    return f"""# Heat analysis of the wall example (written by make_wall.py)
mesh = "{BASE}.cm"
parameters = "{BASE}.cpi"        # its temperature blocks are filled in place
history = "{BASE}-heat.csv"       # temperatures of every node at every time point

[concrete]                       # the same concrete in every lift
placing_temperature = {PLACE_TEMP}
density = {DENSITY}
specific_heat = {SPECIFIC_HEAT}
conductivity = {CONDUCTIVITY}
q_inf = {ADIAB_RISE}                    # adiabatic rise Q = q_inf (1 - exp(-rate age))
rate = {HYD_RATE}

{"".join("[[lift]]" + chr(10) for _ in PLACE_DAYS)}
[ambient]                        # daily cycle; day 0 = 08:00
mean = {AIR_MEAN}
amplitude = {AIR_AMPL}
peak = {AIR_PEAK}

[ground]                         # film to the ground under the footing
temperature = {GROUND_TEMP}
h = {H_GROUND}

[[boundary]]                     # every other exposed face: film to the air
faces = "all"
h = {H_AIR}

[[formwork]]                     # vertical faces, until FORM_DAYS after placing
faces = "sides"
h = {H_FORM}
days = {FORM_DAYS}
"""


def run_thermheat(outdir):
    here = os.path.dirname(os.path.abspath(__file__))
    program = os.environ.get("THERMHEAT", os.path.join(here, "..", "..", "build", "thermheat"))
    if not os.path.exists(program):
        sys.exit(f"thermheat not found at {program}: build it first (tools/setup.sh) or set THERMHEAT")
    status = subprocess.call([os.path.abspath(program), BASE + ".toml"], cwd=outdir)
    if status != 0:
        sys.exit(f"thermheat stopped with status {status}")


# ---------------------------------------------------------------------------
# Writers (fixed columns)
# ---------------------------------------------------------------------------


def f10(v, d=3):
    """A value for an F10.d field; exponent form when d decimals would lose digits."""
    s = f"{v:10.{d}f}"
    if abs(float(s) - v) > 1e-9 * max(abs(v), 1e-30):
        s = f"{v:10.3E}"
    assert len(s) == 10, s
    return s


def lines10f82(values):
    out = []
    for i in range(0, len(values), 10):
        out.append("".join(f"{v:8.2f}" for v in values[i:i + 10]))
    return out


def write_files(outdir, refine=1):
    if refine > 1:
        refine_mesh(refine)
        nudge_bars(refine)
    nodes, elems = build_mesh()
    ngrp = len(PLACE_DAYS)
    npt, nelc = len(nodes), len(elems)
    bars = []                                # (label, x, y, group)
    for g, glist in enumerate(BARS, start=1):
        for label, x, y in glist:
            k, hg = find_host(nodes, elems, x, y)
            if k is None or hg != g:
                sys.exit(f"bar {label} at ({x}, {y}) is not strictly inside an element of lift {g}")
            bars.append((label, x, y, g))
    nss = len(bars)
    nodes_total = (N_LAYERS + 2) * npt + nss * (N_LAYERS + 1) + 2
    if nodes_total > 99999:
        sys.exit(f"model too large: {nodes_total} nodes")
    iplc = []
    for p in PLACE_DAYS:
        k = [i for i, t in enumerate(TIMES, start=1) if abs(t - p) < 1e-9]
        if not k:
            sys.exit(f"placement day {p} is not a time point")
        iplc.append(k[0])
    temps = [[air_temp(t)] * npt for t in TIMES]   # placeholders: thermheat fills them
    ntim = len(TIMES)

    # --- .cpi ---------------------------------------------------------------
    L = []
    L.append("WALL ON FOOTING, THREE LIFTS: THERMAL STRESS EXAMPLE")
    L.append(f"footing {FOOT_X[-1]:.2f} x {sum(FOOT_DY):.2f} m, wall {WALL_X1 - WALL_X0:.2f} m thick,"
             f" lifts placed on days {', '.join(f'{p:g}' for p in PLACE_DAYS)}")
    L.append("units: m, MPa, days, deg C")
    L.append("generated by make_wall.py")
    cnt = lambda label, v: L.append(f"{label:<22s}{v:5d}")
    cnt("NPT   SECTION NODES", npt)
    cnt("NELH  ELEMENT LINES", nelc)
    cnt("NSS   BARS", nss)
    cnt("NSKP  REMARK LINES", 1)
    cnt("(not used)", 0)
    cnt("NGRP  LIFTS", ngrp)
    cnt("(not used)", 0)
    cnt("(not used)", 0)
    cnt("NTIM  TIME POINTS", ntim)
    L.append(f"{'ALPHA THERMAL EXP.':<22s}{ALPHA:10.2E}")
    L.append("")
    L.append("")
    L.append(f"{'ES    BAR MODULUS':<22s}{ES:10.3f}")
    L.append(f"{'(info) E28 CONCRETE':<22s}{E28:10.3f}")
    L.append(f"{'(info) FT28':<22s}{FT28:10.3f}")
    L.append(f"{'(info) FC28':<22s}{FC28:10.3f}")
    L.append("")
    for i, (x, y) in enumerate(nodes, start=1):
        L.append(f"node{i:6d}{x:10.3f}{y:10.3f}")
    L += ["", "ELEMENTS: NO, CORNERS, LIFT", ""]
    for k, (n1, n2, n3, n4, g) in enumerate(elems, start=1):
        L.append(f"elem{k:6d}{n1:6d}{n2:6d}{n3:6d}{n4:6d}{g:6d}")
    L += ["", "BARS: NO, X, Y, AREA, LIFT", ""]
    for b, (label, x, y, g) in enumerate(bars, start=1):
        L.append(f"bar {b:6d}{x:10.3f}{y:10.3f}{BAR_AREA:10.3E}{g:6d}  {label}")
    L += ["", "LIFTS: 26-30 NSKG, 31-35 NBREC, 46-50 PLACEMENT TIME POINT", ""]
    layers = []                              # bar records per lift: counts of consecutive labels
    for g in range(1, ngrp + 1):
        recs = []
        for label, x, y, bg in bars:
            if bg != g:
                continue
            if recs and recs[-1][0] == label:
                recs[-1][1] += 1
            else:
                recs.append([label, 1])
        layers.append(recs)
    for g in range(1, ngrp + 1):
        L.append(f"{'LIFT ' + str(g):<25s}{0:5d}{len(layers[g - 1]):5d}{'':10s}{iplc[g - 1]:5d}")
    for g in range(1, ngrp + 1):
        L.append(f"LIFT {g}")
        L.append(f"  placed on day {PLACE_DAYS[g - 1]:g}")
    L += ["", "REMARKS", ""]
    L.append(f"temperatures from thermheat ({BASE}.toml): heat conduction with hydration heat")
    for g in range(1, ngrp + 1):
        L.append(f"BAR LAYERS OF LIFT {g}")
        L.append("          count")
        for label, n in layers[g - 1]:
            L.append(f"{'':10s}{n:5d}  {label}")
    L += ["", "TIME POINTS [DAYS]", ""]
    for k, t in enumerate(TIMES, start=1):
        L.append(f"{k:5d}{t:10.3f}")
    L += ["NODAL TEMPERATURES [C]", ""]
    for k, t in enumerate(TIMES, start=1):
        L.append(f"time point {k:4d}  day {t:7.3f}  air {air_temp(t):6.2f}")
        L += lines10f82(temps[k - 1])
    L += ["COMPRESSIVE STRENGTH (NOT USED) AND JOINT STRENGTH [MPa]", ""]
    for g in range(1, ngrp + 1):
        L.append(f"LIFT {g}")
        L.append("     fc        ft")
        for t in TIMES:
            b = beta(t - PLACE_DAYS[g - 1])
            L.append(f"{'':5s}{FC28 * b:10.3f}{max(FT28 * b, QMIN):10.3f}")
    L += ["YOUNG'S MODULUS [MPa]", ""]
    for g in range(1, ngrp + 1):
        L.append(f"LIFT {g}")
        L.append("     E")
        for t in TIMES:
            L.append(f"{'':5s}{E28 * beta(t - PLACE_DAYS[g - 1]):10.3f}")
    L += ["", "RESTRAINT FACTORS WHILE LIFT G IS THE TOP LIFT: AXIAL, BENDING", ""]
    for g in range(1, ngrp + 1):
        a, b = RESTRAINT[g - 1]
        L.append(f"{g:5d}{a:10.3f}{b:10.3f}")

    # --- .cm ----------------------------------------------------------------
    M = ["SECTION OF THE WALL ON FOOTING (x across, y up) [m]",
         "nodes: no, x, y; elements: no, 4 corners ccw from lower left, lift"]
    M.append(f"{npt:5d}{nelc:5d}")
    for i, (x, y) in enumerate(nodes, start=1):
        M.append(f"{i:10d}{x:10.3f}{y:10.3f}")
    for k, (n1, n2, n3, n4, g) in enumerate(elems, start=1):
        M.append(f"{k:10d}{n1:10d}{n2:10d}{n3:10d}{n4:10d}{g:10d}")

    # --- .bar ---------------------------------------------------------------
    B = [f"{b:5d}{f10(x)}{f10(y)}{f10(BAR_AREA)}" for b, (label, x, y, g) in enumerate(bars, start=1)]

    # --- .par ---------------------------------------------------------------
    P = [f"{f10(MEMBER_LENGTH)}{N_LAYERS:10d}",
         f"{ITMAX:10d}",
         f"{JOINT_PKN:.3E}, {JOINT_PCD1:.1f}, {JOINT_PCD2:.1f}    joint: stiffness, softening multipliers",
         f"{1:5d}{ngrp:5d}",
         f"{f10(POISSON)}",
         f"{1:5d}{nss:5d}",
         "".join(f10(v) for v in (FY_BAR, BOND_S1, BOND_TAUMAX, BOND_ALPHA, BOND_S2_S1, BOND_S3_S1))]

    os.makedirs(outdir, exist_ok=True)
    for ext, content in ((".cpi", L), (".cm", M), (".bar", B), (".par", P)):
        with open(os.path.join(outdir, BASE + ext), "w", newline="\n") as f:
            f.write("\n".join(content) + "\n")
    with open(os.path.join(outdir, BASE + ".toml"), "w", newline="\n") as f:
        f.write(heat_keywords())
    run_thermheat(outdir)

    print(f"{BASE}: {npt} section nodes, {nelc} section elements, {nss} bars, {ntim} time points,"
          f" {nodes_total} model nodes")


# The cracking variant (--cracking): a harder restraint and a hotter mix, so
# that the footing joint cracks while the lifts are placed.
CRACKING = {"BASE": "wall-cracking", "RESTRAINT": [(0.8, 0.8), (0.7, 0.6), (0.6, 0.5)],
            "ADIAB_RISE": 38.0, "HYD_RATE": 0.9}


if __name__ == "__main__":
    args, refine = sys.argv[1:], 1
    if "--cracking" in args:
        args.remove("--cracking")
        globals().update(CRACKING)
    while args and args[0].startswith("--"):
        if args[0] == "--layers" and len(args) > 1:
            N_LAYERS = int(args[1])
        elif args[0] == "--refine" and len(args) > 1:
            refine = int(args[1])
        elif args[0] == "--restraint" and len(args) > 1:
            a, b = (float(v) for v in args[1].split(","))
            RESTRAINT = [(a, b)] * len(PLACE_DAYS)
        elif args[0] == "--rise" and len(args) > 1:
            ADIAB_RISE = float(args[1])
        else:
            sys.exit("usage: make_wall.py [--cracking] [--layers N] [--refine R] [--restraint A,B] [--rise K] [OUTDIR]")
        args = args[2:]
    here = os.path.dirname(os.path.abspath(__file__))
    write_files(args[0] if args else (os.path.join(here, "..", "wall-cracking") if BASE != "wall" else here), refine)
