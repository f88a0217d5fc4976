#include "steel/bar_element.hpp"

#include <cmath>

#include "steel/laws.hpp"

namespace ts {

namespace {

struct BarGeometry {
    int nA = 0, nB = 0;
    double L = 0.0;
    double c[3] = {0.0, 0.0, 0.0};  // direction cosines from node A to node B
};

BarGeometry barGeometry(const ModelStore& S, int a) {
    BarGeometry g;
    const int r = S.NEL + a;
    g.nA = S.ICON(1, r);
    g.nB = S.ICON(2, r);
    const double d[3] = {S.CX(g.nB) - S.CX(g.nA), S.CY(g.nB) - S.CY(g.nA),
                         S.CZ(g.nB) - S.CZ(g.nA)};
    g.L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int m = 0; m < 3; ++m) g.c[m] = d[m] / g.L;
    return g;
}

}  // namespace

void hostShape(const ModelStore& S, int e, double x, double y, double z, Vec<double, 8>& N) {
    auto X = [&](int k) { return S.CX(S.ICON(k, e)); };
    auto Y = [&](int k) { return S.CY(S.ICON(k, e)); };
    auto Z = [&](int k) { return S.CZ(S.ICON(k, e)); };
    // Node 2 lies from node 1 along x, node 4 along y, node 5 along z.
    const double xc = (X(1) + X(2)) / 2.0, yc = (Y(1) + Y(4)) / 2.0, zc = (Z(1) + Z(5)) / 2.0;
    const double hx = std::fabs(X(7) - xc), hy = std::fabs(Y(7) - yc), hz = std::fabs(Z(7) - zc);
    const double xi = (x - xc) / hx, eta = (y - yc) / hy, zeta = (z - zc) / hz;
    N(1) = 0.125 * (1 - xi) * (1 - eta) * (1 - zeta);
    N(2) = 0.125 * (1 + xi) * (1 - eta) * (1 - zeta);
    N(3) = 0.125 * (1 + xi) * (1 + eta) * (1 - zeta);
    N(4) = 0.125 * (1 - xi) * (1 + eta) * (1 - zeta);
    N(5) = 0.125 * (1 - xi) * (1 - eta) * (1 + zeta);
    N(6) = 0.125 * (1 + xi) * (1 - eta) * (1 + zeta);
    N(7) = 0.125 * (1 + xi) * (1 + eta) * (1 + zeta);
    N(8) = 0.125 * (1 - xi) * (1 + eta) * (1 + zeta);
}

void HOSTSF(const ModelStore& S, int a, Vec<double, 8>& N) {
    const int r = S.NEL + a;
    const int nA = S.ICON(1, r), nB = S.ICON(2, r);
    hostShape(S, S.IHOST(a), (S.CX(nA) + S.CX(nB)) / 2.0, (S.CY(nA) + S.CY(nB)) / 2.0,
              (S.CZ(nA) + S.CZ(nB)) / 2.0, N);
}

namespace {

// The axial stiffness of every bar without a tied end, modulus(a) its modulus.
template <class Modulus>
void barMatrices(ModelStore& S, Modulus modulus) {
    for (int a = 1; a <= S.NSEL; ++a) {
        // a bar with a tied end gets its axial stiffness with the tied solid
        if (S.ISSURF(a) != 0) continue;
        const BarGeometry g = barGeometry(S, a);
        const double k = modulus(a) * S.ASTL(a) / g.L;
        const int node[2] = {g.nA, g.nB};
        Vec<int, 6> LM;
        Mat<double, 6, 6> K;
        for (int I = 0; I < 2; ++I) {
            for (int m = 1; m <= 3; ++m) LM(3 * I + m) = 3 * node[I] - 3 + m;
            for (int J = 0; J < 2; ++J) {
                const double sign = (I == J) ? 1.0 : -1.0;
                for (int m = 1; m <= 3; ++m)
                    for (int l = 1; l <= 3; ++l) K(3 * I + m, 3 * J + l) = sign * k * g.c[m - 1] * g.c[l - 1];
            }
        }
        scatter(S, LM, K);
    }
}

}  // namespace

void STMAT(ModelStore& S) {
    // The initial modulus always: yielding acts through the forces only.
    barMatrices(S, [&](int a) { return S.ESTL(a); });
}

void STMATSecant(ModelStore& S) {
    barMatrices(S, [&](int a) {
        return barSecant(S.ESTL(a), S.FYSTL(a), S.RSLT(a, KIND_BAR), S.RSLTC(a, KIND_BAR));
    });
}

void STINTF(ModelStore& S, int ITER, int ITHERM) {
    for (int a = 1; a <= S.NSEL; ++a) {
        const BarGeometry g = barGeometry(S, a);
        // unit vector from node B to node A
        const double e[3] = {-g.c[0], -g.c[1], -g.c[2]};
        double eps = 0.0;
        for (int m = 1; m <= 3; ++m)
            eps += e[m - 1] * (S.UDOF(3 * g.nA - 3 + m) - S.UDOF(3 * g.nB - 3 + m));
        eps /= g.L;

        const int b = ((a - 1) % S.NSS) + 1;  // the bar's index in the cross-section
        if (b > S.IPNST) {
            // Not yet placed: no strain, no thermal strain.  Its current total
            // strain is kept so that the bar starts strain-free once placed,
            // instead of taking on at once what the soft concrete around it
            // underwent before.
            S.EREF(a) = eps;
            S.ETHS(a) = 0.0;
            eps = 0.0;
        } else {
            eps -= S.EREF(a);
            if (ITHERM != 0) {
                if (ITER == 0) {
                    Vec<double, 8> N;
                    HOSTSF(S, a, N);
                    double dT = 0.0;
                    for (int k = 1; k <= 8; ++k) dT += N(k) * S.DTEMP(S.ICON(k, S.IHOST(a)));
                    S.ETHS(a) -= S.ALPHS * dT;
                }
                eps += S.ETHS(a);
            }
        }
        S.RSLT(a, KIND_BAR) = eps;
        const double sig = STLAW(S.ESTL(a), S.FYSTL(a), eps, S.ENVLST(a, KIND_BAR), S.ENVLSC(a, KIND_BAR),
                                 S.ENVMIN(a, KIND_BAR), S.ENVMAX(a, KIND_BAR));
        S.RSLTC(a, KIND_BAR) = sig;
        // internal force: for a bar in tension the entry at A points away from B
        const double F = sig * S.ASTL(a);
        for (int m = 1; m <= 3; ++m) {
            S.FIDOF(3 * g.nA - 3 + m) += F * e[m - 1];
            S.FIDOF(3 * g.nB - 3 + m) -= F * e[m - 1];
        }
    }
}

void commitEnvelope(ModelStore& S, int kind) {
    for (int j = 1; j <= S.NSEL; ++j) {
        const double v = S.RSLT(j, kind), c = S.RSLTC(j, kind);
        if (v < S.ENVMIN(j, kind)) {
            S.ENVMIN(j, kind) = v;
            S.ENVMNC(j, kind) = c;
        } else if (v > S.ENVMAX(j, kind)) {
            S.ENVMAX(j, kind) = v;
            S.ENVMXC(j, kind) = c;
        }
        S.ENVLST(j, kind) = v;
        S.ENVLSC(j, kind) = c;
    }
}

void commitBarHistory(ModelStore& S) { commitEnvelope(S, KIND_BAR); }

}  // namespace ts
