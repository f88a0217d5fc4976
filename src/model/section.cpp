#include "model/section.hpp"

#include <algorithm>

namespace ts {

namespace {

constexpr double SECTION_GAUSS = 0.5773502691896258;

}  // namespace

void QSHAPE(const ModelStore& S, int p, int k, Vec<double, 4>& N, double& d) {
    const double g = SECTION_GAUSS;
    static const double rs[4][2] = {{+1, -1}, {+1, +1}, {-1, +1}, {-1, -1}};
    const double r = rs[p - 1][0] * g, s = rs[p - 1][1] * g;
    N(1) = ((1 + r) * 0.25) * (1 - s);
    N(2) = ((1 + r) * 0.25) * (1 + s);
    N(3) = ((1 - r) * 0.25) * (1 + s);
    N(4) = ((1 - r) * 0.25) * (1 - s);
    const double dNr[4] = {(1 - s) / 4, (1 + s) / 4, -(1 + s) / 4, -(1 - s) / 4};
    const double dNs[4] = {-(1 + r) / 4, (1 + r) / 4, (1 - r) / 4, -(1 - r) / 4};
    double xr = 0, yr = 0, xs = 0, ys = 0;
    for (int i = 1; i <= 4; ++i) {
        const int q = S.KON(i, k);
        xr += dNr[i - 1] * S.CY(q);
        yr += dNr[i - 1] * S.CZ(q);
        xs += dNs[i - 1] * S.CY(q);
        ys += dNs[i - 1] * S.CZ(q);
    }
    d = xr * ys - yr * xs;
}

namespace {

// T (temperature increment) and Z (second section coordinate) at point p of element k.
void pointValues(const ModelStore& S, int p, int k, double& T, double& Z, double& d) {
    Vec<double, 4> N;
    QSHAPE(S, p, k, N, d);
    T = 0.0;
    Z = 0.0;
    for (int i = 1; i <= 4; ++i) {
        T += N(i) * S.DTEMP(S.KON(i, k));
        Z += N(i) * S.CZ(S.KON(i, k));
    }
}

bool barsCount(const ModelStore& S) { return S.ISTEEL == 1 && S.NSS > 0; }

// Calls f(E, T, Z, d, F) at every Gauss point of every section element of
// the placed groups, in group order: modulus, temperature increment, second
// section coordinate, Jacobian determinant of the point and the free axial
// strain of the step beside the thermal one.  With creep or shrinkage the
// modulus is the element's incremental one and F its creep and shrinkage
// strain increment; without, the group's modulus and none.
template <class F>
void forEachSectionPoint(const ModelStore& S, F f) {
    const bool creep = S.CREEP.on();
    for (int g = 1; g <= S.NGRP; ++g) {
        for (int k = groupFirst(S, g); k <= groupLast(S, g); ++k) {
            const double E = creep ? S.CREEP.EMK(k) : S.EMODG(g);
            const double free = creep ? S.CREEP.EFK(k) : 0.0;
            for (int p = 1; p <= 4; ++p) {
                double T, Z, d;
                pointValues(S, p, k, T, Z, d);
                f(E, T, Z, d, free);
            }
        }
    }
}

}  // namespace

void SECPRP(ModelStore& S) {
    const double alpha = S.ALPHA0;
    double S0 = 0.0, S1 = 0.0, S2 = 0.0;
    forEachSectionPoint(S, [&](double E, double T, double Z, double d, double free) {
        S0 += E * d;
        S1 += E * Z * d;
        S2 += (E * alpha) * T * d;
        if (free != 0.0) S2 += E * free * d;
    });
    if (barsCount(S)) {
        for (int b = 1; b <= S.NSS; ++b) {
            S1 += S.ES * S.BY(b) * S.BAE(b);
            S0 += S.ES * S.BAE(b);
            S2 += (S.ES * S.ALPHS) * S.BDT(b) * S.BAE(b);
        }
    }
    S.EAS = S0;
    S.YCS = S1 / S0;
    S.EPS0 = S2 / S0;

    // Second pass about the centroid: the restraint moment of the free
    // thermal strain and the bending stiffness.
    double M = 0.0, I = 0.0;
    forEachSectionPoint(S, [&](double E, double T, double Z, double d, double free) {
        const double sigma = free != 0.0 ? E * (S.EPS0 - alpha * T - free) : E * (S.EPS0 - alpha * T);
        const double e = Z - S.YCS;
        M += sigma * e * d;
        I += e * e * E * d;
    });
    if (barsCount(S)) {
        for (int b = 1; b <= S.NSS; ++b) {
            const double e = S.BY(b) - S.YCS;
            M += S.ES * (S.EPS0 - S.ALPHS * S.BDT(b)) * e * S.BAE(b);
            I += e * e * S.ES * S.BAE(b);
        }
    }
    S.EIS = I;
    S.CRV0 = M / I;
}

void BARTMP(ModelStore& S, io::OutputFile& log) {
    writeBarSearchRecord(S, log);
    barTemperatures(S);
}

void writeBarSearchRecord(const ModelStore& S, io::OutputFile& log) {
    log.write("'NSS,IELS= ',2I5", {static_cast<long long>(S.NSS), static_cast<long long>(S.IELS)});
}

void barTemperatures(ModelStore& S) {
    for (int b = 1; b <= S.NSS; ++b) {
        // local coordinates of the bar in its element; every bar lies
        // strictly inside one (the input check), so the search always sets them
        double xi = 0.0, eta = 0.0;
        for (int k = 1; k <= S.IELS; ++k) {
            const int q1 = S.KON(1, k), q2 = S.KON(2, k), q3 = S.KON(3, k);
            if (S.CY(q1) < S.BX(b) && S.BX(b) < S.CY(q2) && S.CZ(q2) < S.BY(b) &&
                S.BY(b) < S.CZ(q3)) {
                xi = (2 * S.BX(b) - S.CY(q2) - S.CY(q1)) / (S.CY(q2) - S.CY(q1));
                eta = (2 * S.BY(b) - S.CZ(q3) - S.CZ(q2)) / (S.CZ(q3) - S.CZ(q2));
                S.IELB(b) = k;
            }
        }
        const int k = S.IELB(b);
        if (k == 0) continue;  // no element holds the bar (the input check rejects it)
        const double w[4] = {(1 - xi) * (1 - eta) / 4, (1 + xi) * (1 - eta) / 4,
                             (1 + xi) * (1 + eta) / 4, (1 - xi) * (1 + eta) / 4};
        double bdt = 0.0;
        for (int i = 1; i <= 4; ++i) bdt += w[i - 1] * S.DTEMP(S.KON(i, k));
        S.BDT(b) = bdt;
    }
}

std::vector<int> nodeLifts(const ModelStore& S) {
    std::vector<int> lift(static_cast<std::size_t>(std::max(S.NPT, 0)) + 1, 0);
    const int iels = S.NGRP >= 1 ? std::max(S.IGLST(S.NGRP), 0) : 0;
    for (int g = S.NGRP; g >= 1; --g) {
        for (int k = groupFirst(S, g); k <= std::min(groupLast(S, g), iels); ++k) {
            for (int c = 1; c <= 4; ++c) {
                const int q = S.KON(c, k);
                if (q >= 1 && q <= S.NPT) lift[static_cast<std::size_t>(q)] = g;
            }
        }
    }
    return lift;
}

}  // namespace ts
