#include "steel/node_pairs.hpp"

#include "steel/laws.hpp"

namespace ts {

namespace {

// The spring matrices of every pair, kPerArea(j, c) the stiffness per unit area.
template <class Stiffness>
void pairMatrices(ModelStore& S, Stiffness kPerArea) {
    for (int j = 1; j <= S.NPAIR; ++j) {
        const int A = S.NPR(1, j), B = S.NPR(2, j);
        for (int c = 1; c <= 3; ++c) {
            const double kc = kPerArea(j, c) * S.PSA(c, j);
            Vec<int, 2> LM;
            LM(1) = 3 * A - 3 + c;
            LM(2) = 3 * B - 3 + c;
            Mat<double, 2, 2> K;
            K(1, 1) = kc;
            K(2, 2) = kc;
            K(1, 2) = -kc;
            K(2, 1) = -kc;
            scatter(S, LM, K);
        }
    }
}

}  // namespace

void NPMAT(ModelStore& S) {
    // the initial stiffness always: softening acts through the forces
    pairMatrices(S, [&](int j, int c) { return S.PKA(c, j); });
}

void NPMATSecant(ModelStore& S) {
    pairMatrices(S, [&](int j, int c) {
        const double delta = pairOpening(S, j, c);
        return jointSecant(delta, S.PSIG(j, c), S.PKA(c, j), S.PHIS(j, c).yielded, S.PHIS(j, c).dMax);
    });
}

double pairOpening(const ModelStore& S, int j, int c) {
    return S.UDOF(3 * S.NPR(1, j) - 3 + c) - S.UDOF(3 * S.NPR(2, j) - 3 + c);
}

bool jointLostStrength(const ModelStore& S) {
    if (S.NPAIR == 0) return false;
    for (int j = 1; j <= S.NPAIR; ++j) {
        const double delta = pairOpening(S, j);
        if (S.PHIS(j, 1).yielded == 0 || !(delta > 0.0) || S.PSIG(j, 1) != 0.0) return false;
    }
    return true;
}

bool jointWithoutEquilibrium(const ModelStore& S) {
    const bool barsPlaced = S.ISTEEL != 0 && S.IPNST > 0 && S.ES > 0.0;
    return !barsPlaced && jointLostStrength(S);
}

void NPINTF(ModelStore& S) {
    for (int j = 1; j <= S.NPAIR; ++j) {
        const int A = S.NPR(1, j), B = S.NPR(2, j);
        for (int c = 1; c <= 3; ++c) {
            const double delta = pairOpening(S, j, c);
            // once yielded, the strength of that moment holds for good
            PairHistory& h = S.PHIS(j, c);
            const double R = (h.yielded == 0) ? S.PSTR(c, j) : h.frozen;
            S.PSIG(j, c) = NPLAW(delta, S.PKA(c, j), R, S.PCD1, S.PCD2, h);
        }
        for (int c = 1; c <= 3; ++c) {
            const double f = S.PSIG(j, c) * S.PSA(c, j);
            S.FIDOF(3 * A - 3 + c) += f;
            S.FIDOF(3 * B - 3 + c) -= f;
        }
    }
}

}  // namespace ts
