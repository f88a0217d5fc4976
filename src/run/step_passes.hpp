#pragma once
// The building blocks of the solution of one step, shared by the iterations
// (solve/step_driver.cpp and solve/step_iteration.cpp).
#include <string>

#include "model/store.hpp"
#include "solve/iteration.hpp"
#include "solve/workspace.hpp"

namespace ts {

// Numbering, load vector, integration rule, ITER = 0 and the matrix of the
// step start (secant: with the secant stiffness of the committed state).
void prepareStep(ModelStore& S, Workspace& WS, bool secant);
// One pass: solvePass, applyIncrement, measurePass.
void stepPass(ModelStore& S, Workspace& WS, int step);
// CALMAT (refactor: factorise the re-formed matrix in a correction pass):
// DUEQ, the increment of the pass, with its console records.
void solvePass(ModelStore& S, Workspace& WS, bool refactor);
// DUEQ added to the displacements (slaved dofs through their ties), the
// internal forces of every family in FIDOF and FINTE.
void applyIncrement(ModelStore& S, Workspace& WS);
// The measure and its console record.  A residual that is not a number, or
// a stop signal, ends the run.
void measurePass(ModelStore& S, Workspace& WS, int step);
// Names the step on standard error as one without equilibrium (the text
// ends with tail) and records it, once a step.
void noteNoEquilibrium(IterationRecord& rec, int step, const char* tail);
// After the passes: "NOT CONVERGENCE" when ITER != 0, the laws' history of
// the bars and their bond committed, FTOT brought up to date.
void finishStep(ModelStore& S, Workspace& WS, int step);

// The passes of the initial-stiffness iteration, up to ITMAX correction passes.
void solveInitial(ModelStore& S, Workspace& WS, int step, int ITMAX);
// The passes of the secant iteration: the matrix re-formed and refactorised
// in every correction pass; the joint springs' history is a trial state
// evaluated from the step start and becomes the committed one when the
// passes end.  Stops early, naming the step on standard error, when the
// whole joint section has lost its strength and the passes make no progress.
void solveSecant(ModelStore& S, Workspace& WS, int step, int ITMAX);
// The initial iteration; a step that reaches the pass limit is brought back
// to its start and solved by the secant iteration.
void solveAuto(ModelStore& S, Workspace& WS, int step, int ITMAX);

// The steps of the run and those its iteration left unsettled, for the
// summary at the end: "35 steps, 2 not converged (steps 11 12)", and with
// the automatic iteration the steps solved again, and the steps found
// without equilibrium.
std::string iterationSummary(const IterationRecord& rec);

}  // namespace ts
