#include <gtest/gtest.h>

#include <cmath>

#include "beam/beam.hpp"
#include "beam_models.hpp"
#include "solve/tie.hpp"

namespace ts {
namespace {

using beam_test::identityPositions;
using beam_test::setNode;

constexpr double C3 = 0.5773502691896258;

// One member on beam nodes 6 and 7 behind 3 solid and 2 steel nodes, and
// behind one solid and two bar records, so that neither the dof offset of the
// beam nodes nor the record offset of the member is trivial.
struct OneMember {
    std::unique_ptr<ModelStore> S = makeStore();
    static constexpr int N1 = 6, N2 = 7, REC = 4;
    int d1 = 0, d2 = 0;  // dof before the six of each node

    OneMember(double dx, double dy, double dz, double EA, double EIy, double EIz = 0.0,
              double EIyz = 0.0) {
        S->NNODE = 3;
        S->NSNODE = 2;
        S->NBNODE = 2;
        S->NEL = 1;
        S->NSEL = 2;
        S->NBEL = 1;
        S->NDOF = 3 * 5 + 12;
        identityPositions(*S);
        setNode(*S, N1, 0.25, -0.5, 1.0);
        setNode(*S, N2, 0.25 + dx, -0.5 + dy, 1.0 + dz);
        S->ICON(1, REC) = N1;
        S->ICON(2, REC) = N2;
        S->BEA(1) = EA;
        S->BEIY(1) = EIy;
        S->BEIZ(1) = EIz;
        S->BEIYZ(1) = EIyz;
        d1 = beamDof0(*S, N1);
        d2 = beamDof0(*S, N2);
    }
    // Global dof of element dof i (node-wise u, v, w, thx, thy, thz).
    int dof(int i) const { return i <= 6 ? d1 + i : d2 + i - 6; }
};

TEST(BVECB, PointsAndRowsOfAUnitMember) {
    BeamRows R;
    BVECB(R, 1.0, 1.0, 1.0, 1);
    EXPECT_DOUBLE_EQ(R.XG, 0.5 - 0.5 * C3);
    BVECB(R, 1.0, 1.0, 1.0, 2);
    const double xg = 0.5 + 0.5 * C3;
    EXPECT_DOUBLE_EQ(R.XG, xg);
    EXPECT_DOUBLE_EQ(R.BBA(1), -1.0);
    EXPECT_DOUBLE_EQ(R.BBA(2), 1.0);
    // Minus the second derivatives of the Hermite cubics at xg.
    EXPECT_DOUBLE_EQ(R.BBV(1), 6.0 - 12.0 * xg);
    EXPECT_DOUBLE_EQ(R.BBV(2), 4.0 - 6.0 * xg);
    EXPECT_DOUBLE_EQ(R.BBV(3), 12.0 * xg - 6.0);
    EXPECT_DOUBLE_EQ(R.BBV(4), 2.0 - 6.0 * xg);
    EXPECT_DOUBLE_EQ(R.BBW(1), R.BBV(1));
    EXPECT_DOUBLE_EQ(R.BBW(2), -R.BBV(2));
    EXPECT_DOUBLE_EQ(R.BBW(3), R.BBV(3));
    EXPECT_DOUBLE_EQ(R.BBW(4), -R.BBV(4));
    // Any other point number keeps the last position.
    BVECB(R, 2.0, 4.0, 8.0, 3);
    EXPECT_DOUBLE_EQ(R.XG, xg);
    EXPECT_DOUBLE_EQ(R.BBA(2), 0.5);
}

// Textbook member matrix of length L in the node-wise order.
Mat<double, 12, 12> expectedMember(double L, double EA, double EIy, double EIz, double EIyz) {
    Mat<double, 12, 12> K;
    const int ax[2] = {1, 7};
    const double axial[2][2] = {{1, -1}, {-1, 1}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) K(ax[i], ax[j]) = EA / L * axial[i][j];
    // (v1, thz1, v2, thz2) with thz = dv/dx; (w1, thy1, w2, thy2) with thy = -dw/dx.
    const int v[4] = {2, 6, 8, 12};
    const int w[4] = {3, 5, 9, 11};
    const double Z[4][4] = {{12, 6 * L, -12, 6 * L},
                            {6 * L, 4 * L * L, -6 * L, 2 * L * L},
                            {-12, -6 * L, 12, -6 * L},
                            {6 * L, 2 * L * L, -6 * L, 4 * L * L}};
    const double flip[4] = {1, -1, 1, -1};
    const double L3 = L * L * L;
    for (int k = 0; k < 4; ++k) {
        for (int l = 0; l < 4; ++l) {
            K(v[k], v[l]) = EIz / L3 * Z[k][l];
            K(w[k], w[l]) = EIy / L3 * Z[k][l] * flip[k] * flip[l];
            K(v[k], w[l]) = EIyz / L3 * Z[k][l] * flip[l];
            K(w[k], v[l]) = EIyz / L3 * Z[k][l] * flip[k];
        }
    }
    return K;
}

struct MemberCase {
    const char* name;
    double dx, dy, dz;
    double EA, EIy, EIz, EIyz;
};

class STIFBCases : public ::testing::TestWithParam<MemberCase> {};

TEST_P(STIFBCases, GivesTheMemberMatrixOfAnXParallelMember) {
    const MemberCase& c = GetParam();
    OneMember m(c.dx, c.dy, c.dz, c.EA, c.EIy, c.EIz, c.EIyz);
    STIFB(*m.S);
    const double L = std::sqrt(c.dx * c.dx + c.dy * c.dy + c.dz * c.dz);
    const Mat<double, 12, 12> K = expectedMember(L, c.EA, c.EIy, c.EIz, c.EIyz);
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 12; ++j)
            EXPECT_NEAR(m.S->GK(m.dof(i), m.dof(j)), K(i, j), 1e-11 * (1.0 + std::fabs(K(i, j))))
                << c.name << " entry " << i << "," << j;
    // Nothing lands outside the member's own dofs.
    double outside = 0.0;
    for (int i = 1; i <= m.S->NDOF; ++i)
        for (int j = 1; j <= 15; ++j) outside += std::fabs(m.S->GK(i, j)) + std::fabs(m.S->GK(j, i));
    EXPECT_EQ(outside, 0.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Members, STIFBCases,
    ::testing::Values(
        // x-z bending only: nothing on v, thx, thz
        MemberCase{"unit_x", 1.0, 0.0, 0.0, 3.0, 5.0, 0.0, 0.0},
        MemberCase{"unit_x_both_planes", 1.0, 0.0, 0.0, 3.0, 5.0, 7.0, 0.0},
        // the member is never rotated: along y it gets the x-member matrix
        MemberCase{"unit_y", 0.0, 1.0, 0.0, 3.0, 5.0, 7.0, 0.0},
        MemberCase{"long_x_coupled", 2.0, 0.0, 0.0, 3.0, 5.0, 7.0, 2.0},
        MemberCase{"long_skew_coupled", 1.2, -1.6, 0.0, 3.0, 5.0, 7.0, 2.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(STIFB, TwoMembersOnACommonNodeAdd) {
    OneMember m(1.0, 0.0, 0.0, 3.0, 5.0);
    ModelStore& S = *m.S;
    S.NBNODE = 3;
    S.NBEL = 2;
    setNode(S, 8, 2.25, -0.5, 1.0);
    S.ICON(1, OneMember::REC + 1) = OneMember::N2;
    S.ICON(2, OneMember::REC + 1) = 8;
    S.BEA(2) = 3.0;
    S.BEIY(2) = 5.0;
    STIFB(S);
    // u of the common node: 3/1 from the first member, 3/1 from the second.
    EXPECT_NEAR(S.GK(m.d2 + 1, m.d2 + 1), 6.0, 1e-12);
    // thy of the common node: 4B from each side.
    EXPECT_NEAR(S.GK(m.d2 + 5, m.d2 + 5), 40.0, 1e-11);
    // no stiffness between the two outer nodes
    EXPECT_EQ(S.GK(m.d1 + 3, beamDof0(S, 8) + 3), 0.0);
}

TEST(FINTB, AxialIncrementsAccumulateInTheSectionForce) {
    const double EA = 4.0, L = 2.0, du = 0.01;
    OneMember m(L, 0.0, 0.0, EA, 0.0);
    ModelStore& S = *m.S;
    S.DUDOF(m.d2 + 1) = du;
    const double N1 = EA * du / L;
    for (int pass = 1; pass <= 2; ++pass) {
        S.FIDOF.fill(0.0);
        FINTB(S);
        const double N = pass * N1;  // totals: each pass adds its increment
        for (int g = 1; g <= 2; ++g) EXPECT_NEAR(S.BNF(g, OneMember::REC), N, 1e-15);
        EXPECT_NEAR(S.FIDOF(m.d1 + 1), -N, 1e-15);
        EXPECT_NEAR(S.FIDOF(m.d2 + 1), N, 1e-15);
        for (int i : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}) EXPECT_EQ(S.FIDOF(m.dof(i)), 0.0);
    }
}

TEST(FINTB, RotationGivesTheXZMomentAndIgnoresXYBending) {
    const double B = 3.0, dth = 0.02;
    OneMember m(1.0, 0.0, 0.0, 1.0, B, 11.0, 0.0);
    ModelStore& S = *m.S;
    S.DUDOF(m.d2 + 5) = dth;
    // x-y bending has stiffness but no internal force.
    S.DUDOF(m.d2 + 2) = 0.3;
    S.DUDOF(m.d2 + 6) = 0.1;
    FINTB(S);
    const double xg[2] = {0.5 - 0.5 * C3, 0.5 + 0.5 * C3};
    for (int g = 1; g <= 2; ++g)
        EXPECT_NEAR(S.BMF(g, OneMember::REC), B * (6.0 * xg[g - 1] - 2.0) * dth, 1e-14);
    // End forces: column thy2 of the x-z block.
    const double col[4] = {-6.0, 2.0, 6.0, 4.0};
    const int w[4] = {3, 5, 9, 11};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(S.FIDOF(m.dof(w[k])), B * dth * col[k], 1e-13);
    for (int i : {1, 2, 4, 6, 7, 8, 10, 12}) EXPECT_EQ(S.FIDOF(m.dof(i)), 0.0) << i;
}

TEST(FINTB, ForcesOfOnePassMatchTheStiffness) {
    // Without x-y bending, the forces of a first pass are K * du.
    OneMember m(1.5, 0.0, 0.0, 7.0, 2.5);
    ModelStore& S = *m.S;
    const double du[12] = {0.1, -0.2, 0.3, 0.7, -0.05, 0.4, -0.3, 0.25, -0.15, -0.6, 0.2, 0.05};
    for (int i = 1; i <= 12; ++i) S.DUDOF(m.dof(i)) = du[i - 1];
    STIFB(S);
    FINTB(S);
    for (int i = 1; i <= 12; ++i) {
        double Ku = 0.0;
        for (int j = 1; j <= 12; ++j) Ku += S.GK(m.dof(i), m.dof(j)) * du[j - 1];
        EXPECT_NEAR(S.FIDOF(m.dof(i)), Ku, 1e-12) << i;
    }
}

}  // namespace
}  // namespace ts
