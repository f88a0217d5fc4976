#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "beam/beam.hpp"
#include "beam_models.hpp"
#include "solid/hexa.hpp"
#include "solve/tie.hpp"

namespace ts {
namespace {

using namespace beam_test;

// One box element (sides 1, 1.5, 0.5, so that y and z offsets differ) whose
// face of the given code is tied to beam node 10, off the face centre.  Node
// 9 is the member's other end.
struct TiedBox {
    std::unique_ptr<ModelStore> S = makeStore();
    static constexpr int B = 10;
    int code;

    TiedBox(int tieCode, bool tied = true) : code(tieCode) {
        S->NNODE = 8;
        S->NBNODE = 2;
        S->NEL = 1;
        S->NDOF = 24 + 12;
        identityPositions(*S);
        boxElement(*S, 1, 0, 0.0, 0.0, 0.0, 1.0, 1.5, 0.5);
        const double xf = code == 1 ? 0.0 : 1.0;
        setNode(*S, 9, xf - 1.0, 0.6, 0.2);
        setNode(*S, B, xf, 0.6, 0.2);
        S->EMOD(1) = 2.0;
        S->PRAT(1) = 0.25;
        if (tied) tieElement(*S, 1, code, B);
    }
    int beamDof(int j) const { return beamDof0(*S, B) + j; }
    bool slaved(int dof) const { return dof % 3 == 1 && S->IDN((dof + 2) / 3) != 0; }
};

// The untied element's stiffness through STIF8, the solid family's own path.
void assembleUntied(ModelStore& S) {
    HexRule R;
    GAUSS8(R);
    STIF8(S, 1, R);
}

class TieCode : public ::testing::TestWithParam<int> {};

TEST_P(TieCode, TIETRKeepsFreeDisplacementsAndMovesTheFaceWithTheSection) {
    TiedBox m(GetParam());
    Mat<double, 23, 24> TT;
    TT.fill(7.0);  // must be cleared
    TIETR(*m.S, 1, TiedBox::B, TT);
    Vec<double, 23> r;
    for (int i = 1; i <= 23; ++i) r(i) = 0.1 * i - 0.03 * i * i;
    // element displacements d = TT^T r
    int next = 0;
    for (int k = 1; k <= 8; ++k) {
        const int n = m.S->ICON(k, 1);
        for (int c = 1; c <= 3; ++c) {
            const int col = 3 * (k - 1) + c;
            double d = 0.0;
            for (int i = 1; i <= 23; ++i) d += TT(i, col) * r(i);
            const double expected =
                m.S->IDN(n) != 0 && c == 1 ? sectionX(*m.S, n, TiedBox::B, r(21), r(22), r(23))
                                           : r(++next);
            EXPECT_NEAR(d, expected, 1e-15) << "node " << k << " comp " << c;
        }
    }
    EXPECT_EQ(next, 20);
}

TEST_P(TieCode, STIFTIsTheSolidStiffnessUnderTheTie) {
    TiedBox tied(GetParam());
    TiedBox free(GetParam(), false);
    STIFT(*tied.S);
    assembleUntied(*free.S);
    const ModelStore& T = *tied.S;

    // Reduced dofs and what each one moves among the 24 solid dofs.
    std::vector<int> reduced;
    for (int d = 1; d <= 24; ++d)
        if (!tied.slaved(d)) reduced.push_back(d);
    const int u = tied.beamDof(1), thy = tied.beamDof(5), thz = tied.beamDof(6);
    reduced.insert(reduced.end(), {u, thy, thz});
    auto shape = [&](int dof) {
        Vec<double, 36> v;
        if (dof <= 24) {
            v(dof) = 1.0;
            return v;
        }
        for (int n = 1; n <= 8; ++n)
            if (T.IDN(n) != 0)
                v(3 * n - 2) = sectionX(T, n, TiedBox::B, dof == u, dof == thy, dof == thz);
        return v;
    };
    for (int i : reduced)
        for (int j : reduced)
            EXPECT_NEAR(T.GK(i, j), gkForm(*free.S, shape(i), shape(j), 24), 1e-12)
                << i << "," << j;
    // The slaved x-dofs and the untied beam dofs receive nothing.
    auto listed = [&](int d) { return std::find(reduced.begin(), reduced.end(), d) != reduced.end(); };
    for (int i = 1; i <= 42; ++i) {
        for (int j = 1; j <= 42; ++j) {
            if (!listed(i) || !listed(j)) {
                EXPECT_EQ(T.GK(i, j), 0.0) << i << "," << j;
            }
        }
    }
}

TEST_P(TieCode, RigidMotionsThroughTheTieCarryNoForce) {
    TiedBox m(GetParam());
    STIFT(*m.S);
    const ModelStore& S = *m.S;
    const int B = TiedBox::B;
    // Translation along x, rotation about z, rotation about y, each about the
    // beam node and carried by the beam node's own u, thz, thy.
    for (int mode = 1; mode <= 3; ++mode) {
        Vec<double, 36> U;
        for (int n = 1; n <= 8; ++n) {
            const double x = S.CX(n) - S.CX(B), y = S.CY(n) - S.CY(B), z = S.CZ(n) - S.CZ(B);
            if (mode == 1) U(3 * n - 2) = 1.0;
            if (mode == 2) {
                U(3 * n - 2) = -y;
                U(3 * n - 1) = x;
            }
            if (mode == 3) {
                U(3 * n - 2) = z;
                U(3 * n) = -x;
            }
        }
        U(m.beamDof(mode == 1 ? 1 : mode == 2 ? 6 : 5)) = 1.0;
        for (int i = 1; i <= 36; ++i) {
            double f = 0.0;
            for (int j = 1; j <= 36; ++j) f += S.GK(i, j) * U(j);
            EXPECT_NEAR(f, 0.0, 1e-12) << "mode " << mode << " dof " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, TieCode, ::testing::Values(1, 2));

TEST(TIETR, UnknownCodeLeavesTheMatrixZero) {
    TiedBox m(1);
    m.S->ISURF(1) = 3;
    Mat<double, 23, 24> TT;
    TT.fill(1.0);
    TIETR(*m.S, 1, TiedBox::B, TT);
    for (int i = 1; i <= 23; ++i)
        for (int j = 1; j <= 24; ++j) EXPECT_EQ(TT(i, j), 0.0);
}

}  // namespace
}  // namespace ts
