#include <gtest/gtest.h>

#include "beam/beam.hpp"
#include "beam_models.hpp"
#include "solve/tie.hpp"

namespace ts {
namespace {

using namespace beam_test;

// Two unit boxes side by side in y, sharing a face, both tied with the same
// code to beam node 19; one bar (A = 17, B = 18) hosted by the first box.
struct TiedPair {
    std::unique_ptr<ModelStore> S = makeStore();
    static constexpr int A = 17, BN = 18, B = 19, REC = 3;
    int code;

    TiedPair(int tieCode) : code(tieCode) {
        ModelStore& s = *S;
        s.NNODE = 16;
        s.NSNODE = 2;
        s.NBNODE = 1;
        s.NEL = 2;
        s.NSEL = 1;
        s.NDOF = 3 * 18 + 6;
        boxElement(s, 1, 0, 0.0, 0.0, 0.0);
        boxElement(s, 2, 8, 0.0, 1.0, 0.0);
        // the second box's y = 1 side is the first box's
        s.ICON(1, 2) = 4;
        s.ICON(2, 2) = 3;
        s.ICON(5, 2) = 8;
        s.ICON(6, 2) = 7;
        const double xf = code == 1 ? 0.0 : 1.0;
        setNode(s, B, xf, 0.8, 0.3);
        tieElement(s, 1, code, B);
        tieElement(s, 2, code, B);
        // the bar runs slightly skew so that A and B have different lever arms
        setNode(s, A, 0.0, 0.4, 0.7);
        setNode(s, BN, 1.0, 0.6, 0.2);
        s.ICON(1, REC) = A;
        s.ICON(2, REC) = BN;
        s.IHOST(1) = 1;
    }
    int beamDof(int j) const { return beamDof0(*S, B) + j; }
    // The x-dof of a local face node of element e.
    int xDof(int e, int local) const { return 3 * S->ICON(local, e) - 2; }
};

TEST(TIEFT, FaceForcesMoveToTheBeamNodeOnceEach) {
    for (int code : {1, 2}) {
        TiedPair m(code);
        ModelStore& S = *m.S;
        const int B = TiedPair::B;
        const std::array<int, 4> face = faceNodes(code);
        // A shared face node (on the y = 1 side of the first box), a face node
        // of the second box only, and forces that are not slaved x-forces.
        const int shared = S.ICON(code == 1 ? 4 : 3, 1);
        const int own2 = S.ICON(face[3], 2);
        const double F = 3.0, G = -2.0;
        S.FIDOF(3 * shared - 2) = F;
        S.FIDOF(3 * own2 - 2) = G;
        S.FIDOF(3 * S.ICON(face[0], 1) - 1) = 100.0;  // y of a face node
        S.FIDOF(3 * S.ICON(code == 1 ? 2 : 1, 1) - 2) = 100.0;  // x off the face
        for (int j = 1; j <= 6; ++j) S.FIDOF(m.beamDof(j)) = 0.5 * j;
        const Vec<double> before = S.FIDOF;

        TIEFT(S);

        auto dy = [&](int n) { return S.CY(n) - S.CY(B); };
        auto dz = [&](int n) { return S.CZ(n) - S.CZ(B); };
        const double expected[6] = {F + G, 0.0, 0.0, 0.0, F * dz(shared) + G * dz(own2),
                                    -F * dy(shared) - G * dy(own2)};
        for (int j = 1; j <= 6; ++j)
            EXPECT_NEAR(S.FIDOF(m.beamDof(j)), 0.5 * j + expected[j - 1], 1e-14)
                << "code " << code << " beam dof " << j;
        // The face nodes keep their forces.
        for (int k = 1; k <= 3 * 18; ++k) EXPECT_EQ(S.FIDOF(k), before(k)) << k;
    }
}

struct BarEndCase {
    int ISTEEL, ISSURF;
    bool moved;
};

class BarEnd : public ::testing::TestWithParam<BarEndCase> {};

TEST_P(BarEnd, TiedBarEndForceMovesWithTheLeverArmsOfA) {
    const BarEndCase& c = GetParam();
    TiedPair m(1);
    ModelStore& S = *m.S;
    S.ISTEEL = c.ISTEEL;
    S.ISSURF(1) = c.ISSURF;
    const double PA = 4.0, PB = -1.5;
    S.FIDOF(3 * TiedPair::A - 2) = PA;
    S.FIDOF(3 * TiedPair::BN - 2) = PB;
    TIEFT(S);
    const double P = c.ISSURF == 1 ? PA : PB;
    const double dyA = S.CY(TiedPair::A) - S.CY(TiedPair::B);
    const double dzA = S.CZ(TiedPair::A) - S.CZ(TiedPair::B);
    const double TR[6] = {1.0, 0.0, 0.0, 0.0, dzA, -dyA};
    for (int j = 1; j <= 6; ++j)
        EXPECT_NEAR(S.FIDOF(m.beamDof(j)), c.moved ? TR[j - 1] * P : 0.0, 1e-14) << j;
    EXPECT_EQ(S.FIDOF(3 * TiedPair::A - 2), PA);
    EXPECT_EQ(S.FIDOF(3 * TiedPair::BN - 2), PB);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarEnd,
                         ::testing::Values(BarEndCase{1, 1, true}, BarEndCase{1, 2, true},
                                           BarEndCase{1, 0, false}, BarEndCase{0, 1, false}));

}  // namespace
}  // namespace ts
