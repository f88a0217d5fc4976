#!/usr/bin/python3
"""Reads one VTK XML unstructured grid with VTK's own reader and prints what
it holds, one fact per line, for the tests to check:

  points N / cells N / celltype T COUNT
  point NAME COMPONENTS / cell NAME COMPONENTS / field NAME TUPLES
  pvalue NAME INDEX VALUE   (with --point NAME:INDEX, 0-based)
  cvalue NAME INDEX VALUE   (with --cell NAME:INDEX)
  fstring NAME I TEXT       (string field data)

usage: read_vtu.py FILE [--point NAME:I ...] [--cell NAME:I ...]
Exit status 3 when VTK cannot be imported, 1 when the file cannot be read.
"""
import sys

try:
    import vtk
except ImportError:
    print('no vtk module')
    sys.exit(3)


def main(argv):
    path = argv[1]
    r = vtk.vtkXMLUnstructuredGridReader()
    if not r.CanReadFile(path):
        print('cannot read', path)
        return 1
    r.SetFileName(path)
    r.Update()
    g = r.GetOutput()
    print('points', g.GetNumberOfPoints())
    print('cells', g.GetNumberOfCells())
    counts = {}
    for i in range(g.GetNumberOfCells()):
        t = g.GetCellType(i)
        counts[t] = counts.get(t, 0) + 1
    for t in sorted(counts):
        print('celltype', t, counts[t])
    pd, cd, fd = g.GetPointData(), g.GetCellData(), g.GetFieldData()
    for i in range(pd.GetNumberOfArrays()):
        print('point', pd.GetArrayName(i), pd.GetArray(i).GetNumberOfComponents())
    for i in range(cd.GetNumberOfArrays()):
        print('cell', cd.GetArrayName(i), cd.GetArray(i).GetNumberOfComponents())
    for i in range(fd.GetNumberOfArrays()):
        a = fd.GetAbstractArray(i)
        print('field', a.GetName(), a.GetNumberOfTuples())
        if a.IsA('vtkStringArray'):
            for k in range(a.GetNumberOfValues()):
                print('fstring', a.GetName(), k, a.GetValue(k))
        else:
            print('fvalue', a.GetName(), repr(a.GetComponent(0, 0)))
    k = 2
    while k + 1 < len(argv):
        name, idx = argv[k + 1].rsplit(':', 1)
        data = pd if argv[k] == '--point' else cd
        a = data.GetArray(name)
        print('pvalue' if argv[k] == '--point' else 'cvalue', name, idx,
              ' '.join(repr(a.GetComponent(int(idx), c)) for c in range(a.GetNumberOfComponents())))
        k += 2
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
