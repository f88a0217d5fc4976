#include "linalg/dense_lu.hpp"
#include "solve/system.hpp"

namespace ts {

void LEQLUD(double* A, int LDA, int N, double* B, int LDB, int M, double& DET, int* IP,
            double EPS, int& IND) {
    // A single equation is refused as well: the solver is for systems.
    if (EPS <= 0.0 || M < 0 || N > LDB || N < 2 || N > LDA) {
        IND = STATUS_BAD_ARGUMENTS;
        return;
    }
    if (DET != 0.0) DET = 1.0;
    if (IND == 0) {
        for (int j = 1; j <= N; ++j) {
            if (!luFactorColumn(A, LDA, N, j, IP, EPS, &DET)) {
                IND = j;
                return;
            }
        }
    }
    for (int rhs = 0; rhs < M; ++rhs) luSolve(A, LDA, N, B + rhs * static_cast<long>(LDB), IP);
    IND = 0;
}

}  // namespace ts
