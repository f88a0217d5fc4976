#pragma once
#include "model/file_set.hpp"
#include "model/store.hpp"
#include "solve/workspace.hpp"

namespace ts {

// One time step S.ITS of the run, from the temperatures TPRE to TNOW: the
// step model, its " Day" record, its solution and its results; then the end
// temperatures become the start of the next step.  The program's step loop
// and the benchmark both call it; the benchmark reads the stage times it
// leaves in WS.times.
void solveTimeStep(ModelStore& S, Workspace& WS, FileSet& F);

}  // namespace ts
