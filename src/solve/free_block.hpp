#pragma once
// Solution of the free block of the global matrix, GK(1..NFRE, 1..NFRE).
//
// The default is a sparse LDL^T factorisation with a fill-reducing ordering:
// the stiffness of a step is symmetric and very sparse, and the dense LU of
// LEQLUD costs of the order of NFRE^3 / 3 operations.  The dense LEQLUD stays
// as the reference (ModelStore::DENSE) and as the fallback: when the sparse
// factorisation fails or meets a pivot it cannot trust, the step is solved by
// LEQLUD, so a singular block ends with LEQLUD's own status.
#include <string>

#include "model/store.hpp"
#include "solve/workspace.hpp"

namespace ts {

// Solves K(1..F, 1..F) * x = BF for F = NFRE, in place in BF, K the dense
// GK when the store has it, else the sparse KSP.  The factors stay in the
// workspace.  IND on entry: 0 factorise the block of this step, 1 reuse the
// factors.  IND on return: 0 success, otherwise the status of LEQLUD.  A
// fall back to LEQLUD is reported on standard error; without GK it is
// possible only within the dense solver's old capacity (MXDOF equations),
// beyond it the run stops with a message.
void solveFreeBlock(ModelStore& S, Workspace& WS, double* BF, int& IND);

// The BLAS under the supernodal factors in one thread, unless the user has
// chosen (OPENBLAS_NUM_THREADS or OMP_NUM_THREADS set): the many small
// triangular solves of the correction passes, each a wake-up of the BLAS
// threads that then spin, cost five times their work on a two-core machine
// (measured on the cracking wall refined to 12,000 equations: 94 against
// 19 ms a pass), while the factorisation gains nothing measurable.  A BLAS
// other than OpenBLAS is left as it is.
void useOneBlasThread();

// Beyond the old capacity a new matrix of the same pattern is solved by
// conjugate gradients preconditioned with the factor of the last matrix
// factorised, and factorised itself only when a group has been placed since,
// when a factorisation pays (factorisationPays), or when a solve needs more
// iterations than a factorisation costs (then it is solved directly).
// The environment variable TS_FACTOR_EVERY_STEP (any value but "0") turns
// the reuse off: every new matrix is factorised, as a reference.
bool factorEveryStepChosen();

// Whether factorising the current matrix costs less in the long run than
// iterating on with the factor kept.  The factor ages: the further the
// matrices move from the one factorised, the more iterations a step takes.
// The cost of a step averaged from the last factorisation (`budget`
// iterations, what a factorisation costs) to now falls while a step costs
// less than that average and rises once a step costs more: so a factorisation
// pays when the iterations of the last step (or of this one so far),
// `stepIterations`, exceed the average over the `stepsSince` steps from the
// factorisation to the last one, which took `iterationsBefore` iterations
// after it.  This keeps the least cost per step that a factor can give when
// the steps grow dearer as it ages.  Within the step of the factorisation
// (stepsSince 0: a matrix re-formed by a correction pass) the average is the
// budget itself.
bool factorisationPays(double budget, int stepsSince, long long iterationsBefore, long long stepIterations);

// "8 factorisations (steps 1-3 9 12), 41 solves by conjugate gradients
// preconditioned with an earlier factor, 3.2 iterations a solve, 1 given
// up": what the supernodal path did over the run; empty when it never ran.
std::string factorSummary(const FactorRecord& R);

// Whether the first solve of the step model in S factorises its free block
// by the simplicial LDL^T of the sparse matrix (no dense GK, not the dense
// reference, at least two equations, within the old capacity).
bool simplicialFreeBlock(const ModelStore& S);

// The worker's half of solve/factor_ahead.hpp: factorises the free block of
// the sparse matrix of its store W into its workspace WW exactly as the
// first solve of a step would; false, and nothing done, where that solve
// would not use the simplicial LDL^T (simplicialFreeBlock).
bool factorAhead(const ModelStore& W, Workspace& WW);

// Whether a core is free beside the ownThreads threads this run keeps busy:
// the one-minute load average at most the cores less 1.5 plus ownThreads.
// Decides the supernodal factorisation's BLAS threads, and the worker of
// solve/factor_ahead.hpp when it has nothing better to go by.
bool coreFreeBeside(int ownThreads);

// True when the factors of the current step are the sparse ones.
bool freeBlockIsSparse(const Workspace& WS);

}  // namespace ts
