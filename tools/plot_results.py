#!/usr/bin/python3
"""Pictures of a thermstress run's extra results.

usage: tools/plot_results.py BASE [--out DIR] [--dpi N]

Reads BASE.joints.csv, BASE.bars.csv, BASE.steps.csv and the section mesh
BASE.cm, and writes into DIR (default: the folder of BASE):

  BASE_crack_index.png     crack index over time at the critical joint point
                           of each lift, with the line I = 1
  BASE_stress_strength.png joint stress and strength over time at those points
  BASE_section_map.png     the section filled by the smallest crack index each
                           joint point reached, the critical point marked
  BASE_bar_envelope.png    the range of the bar stresses over time

Needs Debian's python3-matplotlib (installed by tools/setup.sh).
"""
import argparse
import csv
import math
import os
import sys

import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.tri as mtri  # noqa: E402

INDEX_CAP = 3.0  # the map's colour scale ends here: larger indices are far from cracking


def read_csv(path):
    with open(path, newline='') as f:
        return list(csv.DictReader(f))


def value(text):
    return float(text) if text != '' else math.nan


def read_mesh(path):
    """section nodes {no: (x, y)} and elements [(n1, n2, n3, n4)] of the .cm file"""
    with open(path) as f:
        lines = f.read().splitlines()
    # fixed columns, as the program reads them: the counts 2I5 (fields of
    # five-digit counts touch), a node 10X,2F10.3 (numbered by its place), an
    # element 6I10
    npt, nel = int(lines[2][0:5]), int(lines[2][5:10])
    nodes = {i: (float(l[10:20]), float(l[20:30])) for i, l in enumerate(lines[3:3 + npt], start=1)}
    elements = [tuple(int(l[k:k + 10]) for k in (10, 20, 30, 40)) for l in lines[3 + npt:3 + npt + nel]]
    return nodes, elements


def critical_points(joints):
    """per lift: (node, day, index) of its smallest joint crack index"""
    best = {}
    for r in joints:
        i = value(r['crack_index'])
        if math.isnan(i):
            continue
        lift = int(r['lift'])
        if lift not in best or i < best[lift][2]:
            best[lift] = (int(r['node']), float(r['day']), i)
    return best


def history(joints, node):
    """days, index, stress, strength of a joint point while its lift is placed"""
    rows = [r for r in joints if int(r['node']) == node and r['placed'] == '1']
    return ([float(r['day']) for r in rows], [value(r['crack_index']) for r in rows],
            [float(r['stress']) for r in rows], [float(r['strength']) for r in rows])


def plot_index(joints, crit, out):
    fig, ax = plt.subplots(figsize=(7, 4))
    for lift, (node, day, i) in sorted(crit.items()):
        days, index, _, _ = history(joints, node)
        ax.plot(days, index, marker='.', label='lift %d, node %d (min %.2f on day %g)' % (lift, node, i, day))
    ax.axhline(1.0, color='red', linestyle='--', label='I = 1: cracking expected below')
    ax.set_ylim(0.0, INDEX_CAP * 1.5)
    ax.set_xlabel('time (days)')
    ax.set_ylabel('crack index I = strength / stress')
    ax.set_title('Crack index at the critical joint point of each lift')
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def plot_stress(joints, crit, out):
    fig, ax = plt.subplots(figsize=(7, 4))
    for lift, (node, _, _) in sorted(crit.items()):
        days, _, stress, strength = history(joints, node)
        line, = ax.plot(days, stress, label='stress, lift %d node %d' % (lift, node))
        ax.plot(days, strength, linestyle='--', color=line.get_color(), label='strength, lift %d node %d' % (lift, node))
    ax.axhline(0.0, color='black', linewidth=0.5)
    ax.set_xlabel('time (days)')
    ax.set_ylabel('joint stress, tension positive (input stress unit)')
    ax.set_title('Joint stress and strength at the critical points')
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def plot_map(joints, mesh, crit, out):
    nodes, elements = mesh
    lowest = {}
    for r in joints:
        i = value(r['crack_index'])
        n = int(r['node'])
        if not math.isnan(i) and (n not in lowest or i < lowest[n]):
            lowest[n] = i
    order = sorted(nodes)
    pos = {n: k for k, n in enumerate(order)}
    x = [nodes[n][0] for n in order]
    y = [nodes[n][1] for n in order]
    z = [min(lowest.get(n, INDEX_CAP), INDEX_CAP) for n in order]
    triangles = []
    for a, b, c, d in elements:
        triangles += [(pos[a], pos[b], pos[c]), (pos[a], pos[c], pos[d])]
    tri = mtri.Triangulation(x, y, triangles)
    fig, ax = plt.subplots(figsize=(6, 6.8))
    levels = [0.0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, INDEX_CAP]
    filled = ax.tricontourf(tri, z, levels=levels, cmap='RdYlGn')
    ax.triplot(tri, color='grey', linewidth=0.2)
    fig.colorbar(filled, ax=ax, label='smallest crack index over the run (capped at %g)' % INDEX_CAP)
    title = 'Smallest crack index of the joint'
    if crit:
        lift, (node, day, i) = min(crit.items(), key=lambda kv: kv[1][2])
        ax.plot(*nodes[node], marker='*', markersize=16, color='black', linestyle='none',
                label='critical point: node %d at (%g, %g)' % ((node,) + nodes[node]))
        title += '\ncritical: node %d, lift %d, day %g, I = %.2f' % (node, lift, day, i)
    cracked = sorted({int(r['node']) for r in joints if r['state'] != 'elastic'})
    if cracked:
        ax.plot([nodes[n][0] for n in cracked], [nodes[n][1] for n in cracked], marker='x', color='blue',
                linestyle='none', label='cracked springs (softening or open)')
    if crit or cracked:
        ax.legend(loc='upper center', bbox_to_anchor=(0.5, -0.1), fontsize=8)
    ax.set_aspect('equal')
    ax.set_xlabel('x (section)')
    ax.set_ylabel('y (section)')
    ax.set_title(title)
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def plot_bars(bars, out):
    by_step = {}
    for r in bars:
        by_step.setdefault(float(r['day']), []).append(float(r['stress']))
    days = sorted(by_step)
    fig, ax = plt.subplots(figsize=(7, 4))
    if days:
        lo = [min(by_step[d]) for d in days]
        hi = [max(by_step[d]) for d in days]
        ax.fill_between(days, lo, hi, alpha=0.3, label='range over the bars')
        ax.plot(days, hi, label='largest')
        ax.plot(days, lo, label='smallest')
    else:
        ax.text(0.5, 0.5, 'no bars', transform=ax.transAxes, ha='center')
    ax.axhline(0.0, color='black', linewidth=0.5)
    ax.set_xlabel('time (days)')
    ax.set_ylabel('bar stress, layer next to the joint (input stress unit)')
    ax.set_title('Bar stress envelope')
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def main(argv):
    p = argparse.ArgumentParser(description='Pictures of a thermstress run\'s extra results.')
    p.add_argument('base', help='base name of the run (path and name without extension)')
    p.add_argument('--out', help='folder of the pictures (default: the folder of BASE)')
    p.add_argument('--dpi', type=int, default=100)
    a = p.parse_args(argv[1:])
    out = a.out or os.path.dirname(a.base) or '.'
    os.makedirs(out, exist_ok=True)
    name = os.path.basename(a.base)
    for ext in ('.joints.csv', '.bars.csv', '.cm'):
        if not os.path.exists(a.base + ext):
            sys.exit('plot_results: %s%s not found (run thermstress without --no-extras first)' % (a.base, ext))
    joints = read_csv(a.base + '.joints.csv')
    bars = read_csv(a.base + '.bars.csv')
    mesh = read_mesh(a.base + '.cm')
    crit = critical_points(joints)
    plt.rcParams['savefig.dpi'] = a.dpi
    target = lambda what: os.path.join(out, '%s_%s.png' % (name, what))  # noqa: E731
    plot_index(joints, crit, target('crack_index'))
    plot_stress(joints, crit, target('stress_strength'))
    plot_map(joints, mesh, crit, target('section_map'))
    plot_bars(bars, target('bar_envelope'))
    for what in ('crack_index', 'stress_strength', 'section_map', 'bar_envelope'):
        print(target(what))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
