#pragma once
// Small bar models built directly in a store: box hosts and bars, with every
// dof at its own position in GK (IPOS(k) = k) so that matrix entries read by
// dof number.
#include <array>
#include <cmath>
#include <memory>

#include "model/store.hpp"

namespace ts::steel_test {

using P3 = std::array<double, 3>;

inline void setNode(ModelStore& S, int n, const P3& p) {
    S.CX(n) = p[0];
    S.CY(n) = p[1];
    S.CZ(n) = p[2];
}

// Box element e on nodes n0 + 1 .. n0 + 8 from corner o with sides h, in the
// hexahedron's node order (node 2 along x, node 4 along y, node 5 along z).
inline void boxElement(ModelStore& S, int e, int n0, const P3& o, const P3& h) {
    constexpr int sx[8] = {0, 1, 1, 0, 0, 1, 1, 0};
    constexpr int sy[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    constexpr int sz[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (int k = 1; k <= 8; ++k) {
        setNode(S, n0 + k,
                {o[0] + sx[k - 1] * h[0], o[1] + sy[k - 1] * h[1], o[2] + sz[k - 1] * h[2]});
        S.ICON(k, e) = n0 + k;
    }
}

// Bar properties shared by the tests: eps_y = 0.002; K0B = 3 / 6^0.4 / 0.1.
inline constexpr double E = 200000.0, AREA = 0.5, FY = 400.0;
inline constexpr double S1 = 0.6, ALPHA = 0.4, TAUMAX = 3.0;
inline double k0b() { return TAUMAX / std::pow(6.0, ALPHA) / (S1 / 6.0); }
// Weight of the two-point bond rule: sqrt(pi A) L.
inline double bondWeight(double L) { return std::sqrt(3.141592653 * AREA) * L; }

// One host box (element 1, nodes 1..8) and room for bars; NSS = IPNST = 1.
struct BarModel {
    std::unique_ptr<ModelStore> S = makeStore();
    ModelStore& s = *S;

    explicit BarModel(const P3& origin = {0.0, 0.0, 0.0}, const P3& sides = {2.0, 2.0, 2.0}) {
        for (int k = 1; k <= MXDOF; ++k) s.IPOS(k) = k;
        s.NEL = 1;
        s.NNODE = 8;
        s.NSS = 1;
        s.IPNST = 1;
        boxElement(s, 1, 0, origin, sides);
    }

    // Bar element a from node nA at pA to node nB at pB, hosted by element host.
    void addBar(int a, int nA, const P3& pA, int nB, const P3& pB, int host = 1) {
        setNode(s, nA, pA);
        setNode(s, nB, pB);
        s.ICON(1, s.NEL + a) = nA;
        s.ICON(2, s.NEL + a) = nB;
        if (a > s.NSEL) s.NSEL = a;
        s.IHOST(a) = host;
        s.ESTL(a) = E;
        s.ASTL(a) = AREA;
        s.FYSTL(a) = FY;
        s.SLIP1(a) = S1;
        s.ALPB(a) = ALPHA;
        s.TAUMX(a) = TAUMAX;
        s.RSLP2(a) = 2.0;
        s.RSLP3(a) = 10.0;
    }

    // Displacement d of node n.
    void move(int n, const P3& d) {
        for (int m = 1; m <= 3; ++m) s.UDOF(3 * n - 3 + m) = d[m - 1];
    }
    // The same displacement d of the host nodes 1..8.
    void moveHost(const P3& d) {
        for (int n = 1; n <= 8; ++n) move(n, d);
    }
};

}  // namespace ts::steel_test
