#pragma once
#include "model/store.hpp"
#include "solve/workspace.hpp"

namespace ts {

// Solves one time step: numbering, loads, one assembly and one factorisation,
// then passes that remove the unbalanced force until the measure falls below
// its tolerance or ITMAX correction passes are done; then the families commit
// the history of their laws and the accumulated force is brought up to date.
// Works in the run's workspace WS; the stage times of the step are left in
// WS.times.
void SOLV(ModelStore& S, Workspace& WS, int step, int ITMAX);

// The global matrix of the step from every family: the dense GK when the
// store has it, else the sparse KSP (its pattern built first when the step
// model is new).  Can be repeated within a step with the same pattern.
// secant: the joint springs, bars and bond with the secant stiffness of
// their current state instead of the initial one; the rest of the sparse
// matrix is formed once for a step (newStep) and kept in the workspace for
// the passes that follow.
void assembleStiffness(ModelStore& S, Workspace& WS, bool secant = false, bool newStep = false);

// The worker's preparation of the next step (solve/factor_ahead.hpp): the
// step model of W.ITS from W's model of the step before, without a word to
// any file, its numbering, loads and initial stiffness, as the step's own
// preparation forms them.  The temperatures of W are those of an earlier
// step: the stiffness does not depend on them, only the loads do.
void nextStepMatrix(ModelStore& W, Workspace& WW);

}  // namespace ts
