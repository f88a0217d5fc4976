#!/usr/bin/python3
"""Off-screen picture of one step of a thermstress ParaView series, with
Debian's python3-vtk9: the member translucent, coloured by the largest
principal stress, with the bars as lines, and the joint face coloured by
its crack index.

usage: tools/render_step.py BASE STEP OUT.png

Debian's VTK draws through an X server even off-screen.  Where there is no
display (DISPLAY unset), the script runs itself again under xvfb-run, a
virtual X server (Debian's xvfb, installed by tools/setup.sh).  Started by
another python3 than Debian's (a virtual environment, pyenv), which has no
vtk module, it runs itself again with /usr/bin/python3.
"""
import os
import shutil
import sys

RELAUNCHED = 'RENDER_STEP_RELAUNCHED'  # set in the environment of a run started again


def relaunch():
    """Starts the script again, once, where it cannot draw as it is: with
    Debian's python3 when this one has no vtk, under xvfb-run when there is no
    display.  Returns when it can draw here."""
    try:
        import vtk  # noqa: F401
        has_vtk = True
    except ImportError:
        has_vtk = False
    python = sys.executable
    if not has_vtk and os.path.realpath(python) != os.path.realpath('/usr/bin/python3') \
            and os.path.exists('/usr/bin/python3'):
        python = '/usr/bin/python3'
    elif not has_vtk:
        sys.exit('render_step.py: no vtk module; install the Debian package python3-vtk9 (tools/setup.sh does)')
    command = [python] + sys.argv
    if not os.environ.get('DISPLAY'):
        xvfb = shutil.which('xvfb-run')
        if xvfb is None:
            sys.exit('render_step.py: no display (DISPLAY is unset) and no xvfb-run; '
                     'install the Debian package xvfb (tools/setup.sh does)')
        command = [xvfb, '-a', '-s', '-screen 0 1024x768x24'] + command
    if command[0] == sys.executable:
        return  # nothing to change
    if os.environ.get(RELAUNCHED):
        sys.exit('render_step.py: started again and still cannot draw: %s' % ' '.join(command))
    sys.stdout.flush()
    os.execve(command[0], command, dict(os.environ, **{RELAUNCHED: '1'}))


if __name__ == '__main__':
    relaunch()

import vtk  # noqa: E402


def reader(path):
    r = vtk.vtkXMLUnstructuredGridReader()
    r.SetFileName(path)
    r.Update()
    return r


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    base, step, out = argv[1], int(argv[2]), argv[3]
    member = reader('%s.vtk/member_%04d.vtu' % (base, step))
    joint = reader('%s.vtk/joint_%04d.vtu' % (base, step))
    ren = vtk.vtkRenderer()
    ren.SetBackground(1, 1, 1)

    mm = vtk.vtkDataSetMapper()
    mm.SetInputConnection(member.GetOutputPort())
    mm.SetScalarModeToUseCellFieldData()
    mm.SelectColorArray('max_principal_stress')
    # the colour range of the concrete alone: the bars carry ten times its stresses
    grid = member.GetOutput()
    values = grid.GetCellData().GetArray('max_principal_stress')
    solid = [values.GetValue(i) for i in range(grid.GetNumberOfCells()) if grid.GetCellType(i) == vtk.VTK_HEXAHEDRON]
    mm.SetScalarRange(min(solid), max(solid))
    ma = vtk.vtkActor()
    ma.SetMapper(mm)
    ma.GetProperty().SetOpacity(0.35)
    ma.GetProperty().EdgeVisibilityOn()
    ren.AddActor(ma)

    lut = vtk.vtkLookupTable()
    lut.SetHueRange(0.0, 0.33)  # red (cracking) to green
    lut.SetNanColor(0.7, 0.7, 0.7, 1.0)
    lut.Build()
    jm = vtk.vtkDataSetMapper()
    jm.SetInputConnection(joint.GetOutputPort())
    jm.SetScalarModeToUsePointFieldData()
    jm.SelectColorArray('crack_index')
    jm.SetScalarRange(0.8, 3.0)
    jm.SetLookupTable(lut)
    ja = vtk.vtkActor()
    ja.SetMapper(jm)
    ren.AddActor(ja)
    bar = vtk.vtkScalarBarActor()
    bar.SetLookupTable(lut)
    bar.SetTitle('joint crack index')
    bar.GetTitleTextProperty().SetColor(0, 0, 0)
    bar.GetLabelTextProperty().SetColor(0, 0, 0)
    ren.AddActor2D(bar)
    day = member.GetOutput().GetFieldData().GetArray('TimeValue').GetValue(0)
    text = vtk.vtkTextActor()
    text.SetInput('step %d, day %g' % (step, day))
    text.GetTextProperty().SetColor(0, 0, 0)
    text.GetTextProperty().SetFontSize(18)
    ren.AddActor2D(text)

    cam = ren.GetActiveCamera()
    cam.SetPosition(6, 5, 12)
    cam.SetFocalPoint(1.2, 1.5, 4)
    ren.ResetCamera()
    win = vtk.vtkRenderWindow()
    win.SetOffScreenRendering(1)
    win.AddRenderer(ren)
    win.SetSize(640, 480)
    win.Render()
    grab = vtk.vtkWindowToImageFilter()
    grab.SetInput(win)
    grab.Update()
    png = vtk.vtkPNGWriter()
    png.SetFileName(out)
    png.SetInputConnection(grab.GetOutputPort())
    png.Write()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
