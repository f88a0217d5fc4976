// DISUPD: increments by dof, x-displacements of tied faces and bar ends
// rebuilt from the beam node, accumulation.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "solve/block_model.hpp"
#include "solve/system.hpp"

namespace ts::solve_test {
namespace {

// Beam node motion: translation u and the two bending rotations.
struct Motion {
    double u, thy, thz;
};

// x of a tied node at (y, z) for a beam node at (yb, zb).
double tied(const Motion& m, double y, double z, double yb, double zb) {
    return m.u + m.thy * (z - zb) - m.thz * (y - yb);
}

// One unit box with lateral coordinates -0.5..0.5 (nodes 1..8), steel nodes
// 9..8 + nsnode, then beam nodes; every dof k has equation k except the
// x-dofs of the nodes listed as slaved.  DUEQ(k) = 0.001 k except at the beam
// node, which moves by m; stale values in DUDOF and a history in UDOF.
struct TieModel {
    std::unique_ptr<ModelStore> S = makeStore();
    int beam = 0;  // the tie's beam node
    int beamDof = 0;

    TieModel(int nsnode, double yb, double zb, const Motion& m, const std::vector<int>& slaved) {
        box(*S, 1, 0, 0.0, -0.5, -0.5);
        S->NNODE = 8;
        S->NEL = 1;
        S->NSNODE = nsnode;
        S->NBNODE = 2;
        const int NN = 8 + nsnode;
        beam = NN + 2;
        S->CX(beam) = 1.0;
        S->CY(beam) = yb;
        S->CZ(beam) = zb;
        S->NDOF = 3 * NN + 12;
        beamDof = 3 * NN + 6;  // the second beam node's first dof - 1
        for (int k = 1; k <= S->NDOF; ++k) {
            S->IEQ(k) = k;
            S->DUEQ(k) = 0.001 * k;
            S->DUDOF(k) = 0.0;
            S->UDOF(k) = 10.0;
        }
        for (int n : slaved) {
            S->IEQ(dof0(n) + 1) = 0;
            S->DUDOF(dof0(n) + 1) = 99.0;  // whatever the dof held is replaced
        }
        S->DUEQ(beamDof + 1) = m.u;
        S->DUEQ(beamDof + 5) = m.thy;
        S->DUEQ(beamDof + 6) = m.thz;
    }

    double x(int n) const { return S->DUDOF(dof0(n) + 1); }
};

TEST(Disupd, TiedFacesMoveAsAPlaneSectionOfTheBeamNode) {
    struct Case {
        const char* name;
        int code;
        double yb, zb;
        Motion m;
        std::array<double, 4> expected;  // face nodes in tie order
    };
    const std::vector<Case> cases = {
        {"no rotation", 1, 0.0, 0.0, {2e-3, 0, 0}, {2e-3, 2e-3, 2e-3, 2e-3}},
        // nodes 1 4 5 8 at (y, z) = (-.5, -.5) (.5, -.5) (-.5, .5) (.5, .5)
        {"rotation about z", 1, 0.0, 0.0, {0, 0, 1e-3}, {5e-4, -5e-4, 5e-4, -5e-4}},
        {"rotation about y", 1, 0.0, 0.0, {0, 1e-3, 0}, {-5e-4, -5e-4, 5e-4, 5e-4}},
        {"far face, beam off the axis",
         2,
         0.1,
         -0.2,
         {3e-3, 2e-3, -1e-3},
         {tied({3e-3, 2e-3, -1e-3}, -0.5, -0.5, 0.1, -0.2), tied({3e-3, 2e-3, -1e-3}, 0.5, -0.5, 0.1, -0.2),
          tied({3e-3, 2e-3, -1e-3}, -0.5, 0.5, 0.1, -0.2), tied({3e-3, 2e-3, -1e-3}, 0.5, 0.5, 0.1, -0.2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<int, 4> face = c.code == 1 ? std::array<int, 4>{1, 4, 5, 8}
                                                    : std::array<int, 4>{2, 3, 6, 7};
        const std::array<int, 4> other = c.code == 1 ? std::array<int, 4>{2, 3, 6, 7}
                                                     : std::array<int, 4>{1, 4, 5, 8};
        TieModel T(0, c.yb, c.zb, c.m, {face.begin(), face.end()});
        T.S->ISURF(1) = c.code;
        T.S->IBEAM(1) = T.beam;
        DISUPD(*T.S);
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(T.x(face[r]), c.expected[r], 1e-18) << face[r];
        // the other face keeps its solved increments
        for (int n : other) EXPECT_DOUBLE_EQ(T.x(n), 0.001 * (dof0(n) + 1)) << n;
        // y and z of the face come from their equations
        for (int n : face) EXPECT_DOUBLE_EQ(T.S->DUDOF(dof0(n) + 2), 0.001 * (dof0(n) + 2)) << n;
        for (int k = 1; k <= T.S->NDOF; ++k) ASSERT_DOUBLE_EQ(T.S->UDOF(k), 10.0 + T.S->DUDOF(k)) << k;
    }
}

TEST(Disupd, UntiedElementsAndOtherCodesRebuildNothing) {
    for (int code : {0, 3}) {
        SCOPED_TRACE(code);
        TieModel T(0, 0.0, 0.0, {1e-3, 1e-3, 1e-3}, {1});
        T.S->ISURF(1) = code;
        T.S->IBEAM(1) = T.beam;
        DISUPD(*T.S);
        EXPECT_EQ(T.x(1), 99.0);  // a dof without equation keeps what it held
        EXPECT_DOUBLE_EQ(T.x(4), 0.001 * 10);
    }
}

TEST(Disupd, TiedBarEndAddsTheTieTermToItsOwnIncrement) {
    // bar element 1 (record 2) from node 9 at (0, 0.2, 0.3) to node 10 at
    // (1, -0.1, 0.4), hosted by the tied box; the lever arms come from node 9
    // for either end
    const Motion m{2e-3, 1e-3, -3e-3};
    for (int code : {1, 2}) {
        SCOPED_TRACE(code);
        TieModel T(2, 0.05, -0.1, m, {1, 4, 5, 8});
        ModelStore& S = *T.S;
        S.CX(9) = 0.0;
        S.CY(9) = 0.2;
        S.CZ(9) = 0.3;
        S.CX(10) = 1.0;
        S.CY(10) = -0.1;
        S.CZ(10) = 0.4;
        S.ISTEEL = 1;
        S.NSEL = 1;
        S.ICON(1, 2) = 9;
        S.ICON(2, 2) = 10;
        S.IHOST(1) = 1;
        S.ISSURF(1) = code;
        S.ISURF(1) = 1;
        S.IBEAM(1) = T.beam;
        DISUPD(S);
        const int end = code == 1 ? 9 : 10, other = code == 1 ? 10 : 9;
        const double own = 0.001 * (dof0(end) + 1);
        EXPECT_NEAR(T.x(end), own + tied(m, 0.2, 0.3, 0.05, -0.1), 1e-17);
        EXPECT_DOUBLE_EQ(T.x(other), 0.001 * (dof0(other) + 1));
        EXPECT_NEAR(T.x(1), tied(m, -0.5, -0.5, 0.05, -0.1), 1e-18);
        EXPECT_DOUBLE_EQ(S.UDOF(dof0(end) + 1), 10.0 + T.x(end));
    }
}

}  // namespace
}  // namespace ts::solve_test
