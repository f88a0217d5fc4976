#pragma once
// Small models built directly in a store, with every dof at its own position
// in GK (IPOS(k) = k) so that matrix entries read by dof number.
#include <array>
#include <memory>

#include "model/store.hpp"

namespace ts::beam_test {

inline void setNode(ModelStore& S, int n, double x, double y, double z) {
    S.CX(n) = x;
    S.CY(n) = y;
    S.CZ(n) = z;
}

inline void identityPositions(ModelStore& S) {
    for (int k = 1; k <= MXDOF; ++k) S.IPOS(k) = k;
}

// Box element e on nodes n0 + 1 .. n0 + 8 from (x0, y0, z0) with sides hx, hy,
// hz, in the hexahedron's node order (xi along x, eta along y, zeta along z).
inline void boxElement(ModelStore& S, int e, int n0, double x0, double y0, double z0,
                       double hx = 1.0, double hy = 1.0, double hz = 1.0) {
    constexpr int sx[8] = {0, 1, 1, 0, 0, 1, 1, 0};
    constexpr int sy[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    constexpr int sz[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (int k = 1; k <= 8; ++k) {
        const int n = n0 + k;
        setNode(S, n, x0 + sx[k - 1] * hx, y0 + sy[k - 1] * hy, z0 + sz[k - 1] * hz);
        S.ICON(k, e) = n;
    }
}

// Local nodes of the face a tie code holds.
inline std::array<int, 4> faceNodes(int code) {
    return code == 1 ? std::array<int, 4>{1, 4, 5, 8} : std::array<int, 4>{2, 3, 6, 7};
}

// Ties element e with the given code to beam node b: the face nodes become
// slaved in x.
inline void tieElement(ModelStore& S, int e, int code, int b) {
    S.ISURF(e) = code;
    S.IBEAM(e) = b;
    for (int k : faceNodes(code)) S.IDN(S.ICON(k, e)) = 1;
}

// x-translation of node n under the beam node's section motion (u, thy, thz).
inline double sectionX(const ModelStore& S, int n, int b, double u, double thy, double thz) {
    return u + thy * (S.CZ(n) - S.CZ(b)) - thz * (S.CY(n) - S.CY(b));
}

// Quadratic form v^T GK w over dofs 1..n.
template <typename V>
double gkForm(const ModelStore& S, const V& v, const V& w, int n) {
    double t = 0.0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) t += v(i) * S.GK(i, j) * w(j);
    return t;
}

}  // namespace ts::beam_test
