#pragma once
// The global system of a step: equation numbering, the partitioned solution
// of the dense global matrix, the dense solver, the convergence measure and
// the displacement update.
#include "linalg/dense_lu.hpp"
#include "model/store.hpp"
#include "solve/workspace.hpp"

namespace ts {


// Equation numbers IEQ (0 for an x-dof slaved to a beam node), the lists of
// restrained and free equations, their counts and the positions IPOS in GK:
// free equations first, then restrained ones, then the eliminated dofs.
// Also sets NDOF and NEQ.
void NUMEQ(ModelStore& S);

// Dense LU solution with partial pivoting (column-major A with leading
// dimension LDA, M right-hand sides in B with leading dimension LDB, pivot
// rows IP, 1-based in IP[0..N-1]).  IND on entry: 0 factorise and solve,
// otherwise solve with the factors of an earlier call.  IND on return: 0
// success, 30000 invalid arguments (also N < 2), j a pivot below EPS at
// column j.  DET: when non-zero on entry, the determinant on return.
void LEQLUD(double* A, int LDA, int N, double* B, int LDB, int M, double& DET, int* IP,
            double EPS, int& IND);

// One pass of the partitioned solution: DUEQ from the free block (factorised
// when ITER = 0), reactions at the restrained equations, FTOT updated.
// A solver failure writes "WRONG" with the status and stops the run.
// Works in the run's workspace WS (its vectors and the factors).  refactor:
// a correction pass that factorises the free block anew (the matrix was
// re-formed within the step).
void CALMAT(ModelStore& S, Workspace& WS, int ITER, bool refactor = false);

// Residual RESID = FTOT - FINTE, the measure CONV and the next ITER.
// Returns false when a residual or an internal force is not finite (the
// caller reports the step and stops).
bool CONVCK(ModelStore& S, int& ITER);
// Tolerance of the measure for the pass state ITER.
double convTolerance(int ITER);

// DUDOF from DUEQ, the slaved x-dofs rebuilt from the beam nodes, UDOF += DUDOF.
void DISUPD(ModelStore& S);

}  // namespace ts
