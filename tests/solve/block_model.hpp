#pragma once
// Small models built directly in a store: blocks of boxes with no joint,
// bar or beam family, restraints set by hand; and the console around a call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "io/records.hpp"
#include "support/console_capture.hpp"
#include "model/store.hpp"

namespace ts::solve_test {

using test_support::console;
using test_support::stdoutOnStderr;

inline int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// First dof of node n (x; y and z follow).
inline int dof0(int n) { return 3 * (n - 1); }

// Box of sides hx, hy, hz at (x0, y0, z0) as element e on nodes n0 + 1..8,
// in the hexahedron's node order (xi along x, eta along y, zeta along z).
inline void box(ModelStore& S, int e, int n0, double x0, double y0, double z0, double hx = 1.0,
                double hy = 1.0, double hz = 1.0) {
    constexpr int sx[8] = {0, 1, 1, 0, 0, 1, 1, 0};
    constexpr int sy[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    constexpr int sz[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (int a = 1; a <= 8; ++a) {
        const int n = n0 + a;
        S.CX(n) = x0 + sx[a - 1] * hx;
        S.CY(n) = y0 + sy[a - 1] * hy;
        S.CZ(n) = z0 + sz[a - 1] * hz;
        S.ICON(a, e) = n;
    }
}

// A block of nx x ny x nz boxes of sides hx, hy, hz from the origin, sharing
// their nodes, of one material; only solid elements, no restraint yet.
struct Block {
    int nx, ny, nz;
    double hx, hy, hz;

    // Node at grid point (i, j, k), i = 0..nx along x.
    int node(int i, int j, int k) const { return 1 + i + (nx + 1) * (j + (ny + 1) * k); }
    int nodes() const { return (nx + 1) * (ny + 1) * (nz + 1); }
    int elements() const { return nx * ny * nz; }
};

inline Block blockModel(ModelStore& S, int nx, int ny, int nz, double hx, double hy, double hz,
                        double E, double nu, double alpha) {
    const Block B{nx, ny, nz, hx, hy, hz};
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                const int n = B.node(i, j, k);
                S.CX(n) = i * hx;
                S.CY(n) = j * hy;
                S.CZ(n) = k * hz;
            }
    int e = 0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                ++e;
                const int corner[8] = {B.node(i, j, k),         B.node(i + 1, j, k),
                                       B.node(i + 1, j + 1, k), B.node(i, j + 1, k),
                                       B.node(i, j, k + 1),     B.node(i + 1, j, k + 1),
                                       B.node(i + 1, j + 1, k + 1), B.node(i, j + 1, k + 1)};
                for (int a = 1; a <= 8; ++a) S.ICON(a, e) = corner[a - 1];
                S.EMOD(e) = E;
                S.PRAT(e) = nu;
                S.ALPHA(e) = alpha;
            }
    S.NNODE = B.nodes();
    S.NEL = B.elements();
    S.ITHERM = 1;
    return B;
}

// Holds the lateral rigid-body motions about the corner at the origin with
// three restraints that leave a uniform lateral expansion free: y and z of
// node (0, 0, 0) and z of node (0, ny, 0).
inline void holdLaterally(ModelStore& S, const Block& B) {
    S.IB(2, B.node(0, 0, 0)) = 1;
    S.IB(3, B.node(0, 0, 0)) = 1;
    S.IB(3, B.node(0, B.ny, 0)) = 1;
}

// Six restraints that hold the rigid-body motions only and leave any uniform
// strain about the origin free.
inline void holdMinimally(ModelStore& S, const Block& B) {
    holdLaterally(S, B);
    S.IB(1, B.node(0, 0, 0)) = 1;
    S.IB(2, B.node(B.nx, 0, 0)) = 1;
    S.IB(3, B.node(B.nx, 0, 0)) = 1;
}

inline void uniformIncrement(ModelStore& S, double dT) {
    for (int n = 1; n <= S.NNODE; ++n) S.DTEMP(n) = dT;
}

}  // namespace ts::solve_test
