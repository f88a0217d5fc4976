#include "steel/bond.hpp"

#include <cmath>
#include <string>

#include "io/fatal.hpp"
#include "steel/bar_element.hpp"
#include "steel/laws.hpp"

namespace ts {

namespace {

BondParams bondParams(const ModelStore& S, int a) {
    return BondParams{S.SLIP1(a), S.ALPB(a), S.TAUMX(a), S.RSLP2(a), S.RSLP3(a)};
}

}  // namespace

void BOTRN(const ModelStore& S, int a, BondWork& W, int& III) {
    const int e = S.IHOST(a);
    III = e;
    if (e == 0) return;
    const int r = S.NEL + a;
    const int nA = S.ICON(1, r), nB = S.ICON(2, r);
    Vec<double, 8> NA, NB;
    hostShape(S, e, S.CX(nA), S.CY(nA), S.CZ(nA), NA);
    hostShape(S, e, S.CX(nB), S.CY(nB), S.CZ(nB), NB);
    W.BTR.fill(0.0);
    for (int k = 1; k <= 8; ++k) {
        for (int m = 1; m <= 3; ++m) {
            W.BTR(m, 3 * k - 3 + m) = NA(k);
            W.BTR(3 + m, 3 * k - 3 + m) = NB(k);
        }
    }
    for (int i = 1; i <= 6; ++i) W.BTR(6 + i, 24 + i) = 1.0;
}

void bondKinematics(const ModelStore& S, int a, BondWork& W) {
    const int r = S.NEL + a;
    const int nA = S.ICON(1, r), nB = S.ICON(2, r);
    const double dx = S.CX(nB) - S.CX(nA), dy = S.CY(nB) - S.CY(nA), dz = S.CZ(nB) - S.CZ(nA);
    W.L = std::sqrt(dx * dx + dy * dy + dz * dz);
    W.cx = dx / W.L;
    W.cy = dy / W.L;
    W.cz = dz / W.L;
    // R3: row 1 the slip along the bar, rows 2 and 3 the two transverse
    // measures; RTR holds it four times on the diagonal, so CB = RTR * BTR
    // is formed block by block.
    const double R3[3][3] = {{W.cx, W.cy, W.cz}, {W.cy, 1.0, 0.0}, {W.cz, 0.0, 1.0}};
    for (int blk = 0; blk < 4; ++blk) {
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 30; ++j) {
                double sum = 0.0;
                for (int k = 1; k <= 3; ++k) sum += R3[i - 1][k - 1] * W.BTR(3 * blk + k, j);
                W.CB(3 * blk + i, j) = sum;
            }
        }
    }
    W.W = std::sqrt(BOND_PI * S.ASTL(a)) * W.L;
}

void bondPointMatrix(double xi, BondWork& W) {
    // M = [N1 I, N2 I, -N1 I, -N2 I]: solid at A and B minus bar at A and B.
    const double N1 = (1.0 - xi) / 2.0, N2 = (1.0 + xi) / 2.0;
    const double coef[4] = {N1, N2, -N1, -N2};
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 30; ++j) {
            double sum = 0.0;
            for (int blk = 0; blk < 4; ++blk) sum += coef[blk] * W.CB(3 * blk + i, j);
            W.P(i, j) = sum;
        }
    }
}

void bondStiffness(const ModelStore& S, int a, BondWork& W) {
    const double K0 = bondK0(bondParams(S, a));
    bondStiffness(W, K0, K0);
}

void bondStiffness(BondWork& W, double k1, double k2) {
    W.KB.fill(0.0);
    for (int g = 1; g <= 2; ++g) {
        const double DB[3] = {g == 1 ? k1 : k2, BOND_TRANSVERSE, BOND_TRANSVERSE};
        bondPointMatrix(g == 1 ? -BOND_GAUSS_K : BOND_GAUSS_K, W);
        for (int j = 1; j <= 30; ++j) {
            for (int i = 1; i <= 30; ++i) {
                double sum = 0.0;
                for (int k = 1; k <= 3; ++k) sum += W.P(k, i) * DB[k - 1] * W.P(k, j);
                W.KB(i, j) += W.W * sum;
            }
        }
    }
}

void bondDofList(const ModelStore& S, int a, Vec<int, 30>& LM) {
    const int e = S.IHOST(a);
    const int r = S.NEL + a;
    for (int k = 1; k <= 8; ++k)
        for (int m = 1; m <= 3; ++m) LM(3 * (k - 1) + m) = 3 * S.ICON(k, e) - 3 + m;
    for (int m = 1; m <= 3; ++m) {
        LM(24 + m) = 3 * S.ICON(1, r) - 3 + m;
        LM(27 + m) = 3 * S.ICON(2, r) - 3 + m;
    }
}

namespace {

// The bond stiffness of every bar whose host is an untied solid; moduli(a,
// k1, k2) gives the axial moduli at its two points.
template <class Moduli>
void bondMatrices(ModelStore& S, Moduli moduli) {
    BondWork W;
    for (int a = 1; a <= S.NSEL; ++a) {
        if (S.IHOST(a) == 0) fatalStop("III=0 IN SUB.BOmat");
        // bars in solids tied to the beam get their bond with the tied solid
        if (S.ISURF(S.IHOST(a)) != 0) continue;
        int III = 0;
        BOTRN(S, a, W, III);
        bondKinematics(S, a, W);
        double k1 = 0.0, k2 = 0.0;
        moduli(a, k1, k2);
        bondStiffness(W, k1, k2);
        bondDofList(S, a, W.LM);
        scatter(S, W.LM, W.KB);
    }
}

}  // namespace

void BOmat(ModelStore& S) {
    bondMatrices(S, [&](int a, double& k1, double& k2) { k1 = k2 = bondK0(bondParams(S, a)); });
}

void BOmatSecant(ModelStore& S) {
    bondMatrices(S, [&](int a, double& k1, double& k2) {
        const BondParams p = bondParams(S, a);
        k1 = bondSecant(p, S.RSLT(a, KIND_BOND_POINT1), S.RSLTC(a, KIND_BOND_POINT1));
        k2 = bondSecant(p, S.RSLT(a, KIND_BOND_POINT2), S.RSLTC(a, KIND_BOND_POINT2));
    });
}

void BOINTF(ModelStore& S) {
    BondWork W;
    for (int a = 1; a <= S.NSEL; ++a) {
        int III = 0;
        BOTRN(S, a, W, III);
        if (III == 0) fatalStop("III=0 IN SUB.BOINTF");
        bondKinematics(S, a, W);
        bondDofList(S, a, W.LM);
        for (int k = 1; k <= 30; ++k) W.Ue(k) = S.UDOF(W.LM(k));
        const BondParams p = bondParams(S, a);
        W.FB.fill(0.0);
        for (int g = 1; g <= 2; ++g) {
            bondPointMatrix(g == 1 ? -BOND_GAUSS_F : BOND_GAUSS_F, W);
            double SLP[3], TAU[3];
            for (int i = 1; i <= 3; ++i) {
                double sum = 0.0;
                for (int k = 1; k <= 30; ++k) sum += W.P(i, k) * W.Ue(k);
                SLP[i - 1] = sum;
            }
            const int k0 = (g == 1) ? KIND_BOND_POINT1 : KIND_BOND_POINT2;
            for (int i = 1; i <= 3; ++i) S.RSLT(a, k0 + i - 1) = SLP[i - 1];
            for (int i = 1; i <= 3; ++i) {
                const int b = k0 + i - 1;
                if (i == 1) {
                    TAU[0] = BOLAW(p, SLP[0], S.ENVLST(a, b), S.ENVLSC(a, b), S.ENVMIN(a, b),
                                   S.ENVMNC(a, b), S.ENVMAX(a, b), S.ENVMXC(a, b));
                } else {
                    TAU[i - 1] = BOND_TRANSVERSE * SLP[i - 1];
                }
                S.RSLTC(a, b) = TAU[i - 1];
            }
            for (int k = 1; k <= 30; ++k) {
                double sum = 0.0;
                for (int i = 1; i <= 3; ++i) sum += W.P(i, k) * TAU[i - 1];
                W.FB(k) += W.W * sum;
            }
        }
        for (int k = 1; k <= 30; ++k) S.FIDOF(W.LM(k)) += W.FB(k);
    }
}

void commitBondHistory(ModelStore& S) {
    for (int kind = KIND_BOND_POINT1; kind <= KIND_BOND_POINT2 + 2; ++kind) commitEnvelope(S, kind);
}

}  // namespace ts
