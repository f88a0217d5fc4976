#!/usr/bin/env python3
"""Reads a thermheat ParaView series with VTK's own XML reader and holds it
against the history CSV of the same run.

    check_series.py SERIES.pvd HISTORY.csv NODES ELEMENTS

Prints one line per time point and "series ok" at the end; exits 1 with the
reason on the first disagreement.
"""
import csv
import os
import sys
import xml.etree.ElementTree as ET

import vtk


def main():
    pvd, history, nodes, elements = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    rows = list(csv.reader(open(history)))[1:]
    sets = ET.parse(pvd).getroot().findall(".//DataSet")
    if len(sets) != len(rows):
        sys.exit(f"{len(sets)} data sets for {len(rows)} time points")
    for ds, row in zip(sets, rows):
        if abs(float(ds.get("timestep")) - float(row[0])) > 1e-9:
            sys.exit(f"timestep {ds.get('timestep')} against day {row[0]}")
        reader = vtk.vtkXMLUnstructuredGridReader()
        reader.SetFileName(os.path.join(os.path.dirname(pvd), ds.get("file")))
        reader.Update()
        grid = reader.GetOutput()
        if grid.GetNumberOfPoints() < nodes or grid.GetNumberOfCells() != elements:
            sys.exit(f"{grid.GetNumberOfPoints()} points, {grid.GetNumberOfCells()} cells")
        if any(grid.GetCellType(c) != vtk.VTK_QUAD for c in range(elements)):
            sys.exit("a cell is not a quad")
        T = grid.GetPointData().GetArray("temperature")
        for i in range(nodes):
            if abs(T.GetValue(i) - float(row[2 + i])) > 1e-6 * max(1.0, abs(float(row[2 + i]))):
                sys.exit(f"day {row[0]} node {i + 1}: {T.GetValue(i)} against {row[2 + i]}")
        placed = grid.GetCellData().GetArray("placed")
        lift = grid.GetCellData().GetArray("lift")
        print(row[0], sum(placed.GetValue(c) for c in range(elements)),
              " ".join(str(lift.GetValue(c)) for c in range(elements) if placed.GetValue(c) == 0)[:60])
    print("series ok")


if __name__ == "__main__":
    main()
