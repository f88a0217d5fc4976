#include <algorithm>
#include <cmath>

#include "solve/system.hpp"

namespace ts {

double convTolerance(int ITER) {
    if (ITER <= 10) return 0.001;
    if (ITER <= 1000) return 0.005;
    return 0.01;
}

bool CONVCK(ModelStore& S, int& ITER) {
    bool finite = true;
    for (int q = 1; q <= S.NEQ; ++q) {
        S.RESID(q) = S.FTOT(q) - S.FINTE(q);
        if (!std::isfinite(S.RESID(q)) || !std::isfinite(S.FINTE(q))) finite = false;
    }
    // the x-dofs of the joint pairs: the part of the measure that watches the joint
    double S1 = 0.0, S2 = 0.0;
    for (int d = 1; d <= S.NPAIR; ++d) {
        for (int side = 1; side <= 2; ++side) {
            const int q = S.IEQ(3 * (S.NPR(side, d) - 1) + 1);
            if (q == 0) continue;
            S1 += S.RESID(q) * S.RESID(q);
            S2 += S.FINTE(q) * S.FINTE(q);
        }
    }
    S.FMAXP = std::max(S.FMAXP, S2);
    double T = 0.0, R = 0.0;
    for (int q = 1; q <= S.NEQ; ++q) {
        T += S.FINTE(q) * S.FINTE(q);
        R += S.RESID(q) * S.RESID(q);
    }
    S.FMAX = std::max(S.FMAX, T);
    // IEEE arithmetic on purpose: 0/0 (nothing has moved yet and nothing is
    // out of balance) gives not-a-number and counts as converged; a positive
    // residual over 0 gives infinity and does not.
    const double cPair = std::sqrt(S1 / S.FMAXP);
    const double cAll = std::sqrt(R / S.FMAX);
    const double conv = (cAll < cPair) ? cPair : cAll;
    if (conv > convTolerance(ITER)) ++ITER;
    else ITER = 0;
    S.CONV = conv;
    return finite;
}

}  // namespace ts
