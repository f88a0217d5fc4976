// Bond of a bar to its host solid: transfer matrix, bond stiffness, slips,
// bond stresses and bond forces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "io/fatal.hpp"
#include "steel/bond.hpp"
#include "steel_models.hpp"

namespace ts {
namespace {

using namespace steel_test;

// A bar along x inside the 2-cube host: nodes 9 (A) and 10 (B), L = 1.
struct XBar : BarModel {
    XBar() { addBar(1, 9, {0.5, 0.8, 1.2}, 10, {1.5, 0.8, 1.2}); }
};

// A skew bar inside an off-origin box with three different sides.
struct SkewBar : BarModel {
    SkewBar() : BarModel({1.0, -1.0, 0.5}, {2.0, 3.0, 4.0}) {
        addBar(1, 9, {1.5, -0.2, 1.0}, 10, {2.6, 1.3, 3.9});
    }
};

void clearGK(ModelStore& S, int n) {
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) S.GK(i, j) = 0.0;
}

// v^T GK w over dofs 1..n.
template <int N>
double gkForm(const ModelStore& S, const Vec<double, N>& v, const Vec<double, N>& w) {
    double t = 0.0;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) t += v(i) * S.GK(i, j) * w(j);
    return t;
}

// ------------------------------------------------------------------ BOTRN

TEST(Botrn, BarOnHostNodesOneAndTwoPicksTheirDofs) {
    BarModel m;
    m.addBar(1, 9, {0.0, 0.0, 0.0}, 10, {2.0, 0.0, 0.0});  // at host nodes 1 and 2
    BondWork W;
    W.BTR.fill(9.0);  // must be cleared
    int III = -1;
    BOTRN(m.s, 1, W, III);
    EXPECT_EQ(III, 1);
    for (int r = 1; r <= 12; ++r) {
        for (int c = 1; c <= 30; ++c) {
            double expected = 0.0;
            if (r <= 3) expected = c == r ? 1.0 : 0.0;              // node 1, x y z
            else if (r <= 6) expected = c == r ? 1.0 : 0.0;         // node 2 = columns 4..6
            else expected = c == 18 + r ? 1.0 : 0.0;                // bar nodes: 25..30
            EXPECT_NEAR(W.BTR(r, c), expected, 1e-15) << r << "," << c;
        }
    }
    m.s.IHOST(1) = 0;
    BOTRN(m.s, 1, W, III);
    EXPECT_EQ(III, 0);
}

// ------------------------------------------------------------------ BOmat

TEST(Bomat, BarAlongXUsesK0BOnTheAxialSlipAnd100Across) {
    XBar m;
    BOmat(m.s);
    const double W = bondWeight(1.0), K0B = k0b();
    // Sums over the two points of N1^2 and of N1 N2 at the abscissa +-xi.
    const double xi2 = BOND_GAUSS_K * BOND_GAUSS_K;
    const double same = (1.0 + xi2) / 2.0, cross = (1.0 - xi2) / 2.0;
    const ModelStore& S = m.s;
    EXPECT_NEAR(S.GK(25, 25), W * K0B * same, 1e-9);
    EXPECT_NEAR(S.GK(25, 28), W * K0B * cross, 1e-9);
    EXPECT_NEAR(S.GK(26, 26), W * 100.0 * same, 1e-9);
    EXPECT_NEAR(S.GK(30, 27), W * 100.0 * cross, 1e-9);
    EXPECT_EQ(S.GK(25, 26), 0.0);
    EXPECT_EQ(S.GK(25, 30), 0.0);

    // A host translation along one axis with the bar at rest is a uniform
    // slip along that axis: 2 W times the modulus of that component.
    Vec<double, 30> v[3];
    for (int c = 0; c < 3; ++c)
        for (int n = 1; n <= 8; ++n) v[c](3 * n - 2 + c) = 1.0;
    const double modulus[3] = {K0B, 100.0, 100.0};
    for (int c = 0; c < 3; ++c) {
        for (int d = 0; d < 3; ++d) {
            EXPECT_NEAR(gkForm(S, v[c], v[d]), c == d ? 2.0 * W * modulus[c] : 0.0, 1e-9)
                << c << "," << d;
        }
    }
}

TEST(Bomat, SkewBarMatrixIsSymmetricAndCarriesNoRigidTranslation) {
    SkewBar m;
    BOmat(m.s);
    const ModelStore& S = m.s;
    double biggest = 0.0;
    for (int i = 1; i <= 30; ++i)
        for (int j = 1; j <= 30; ++j) biggest = std::fmax(biggest, std::fabs(S.GK(i, j)));
    ASSERT_GT(biggest, 1.0);
    for (int i = 1; i <= 30; ++i)
        for (int j = 1; j < i; ++j) EXPECT_NEAR(S.GK(i, j), S.GK(j, i), 1e-12 * biggest);
    // host and bar translated alike: no slip, no force
    const double t[3] = {0.7, -1.1, 0.4};
    for (int i = 1; i <= 30; ++i) {
        double f = 0.0;
        for (int n = 1; n <= 10; ++n)
            for (int c = 0; c < 3; ++c) f += S.GK(i, 3 * n - 2 + c) * t[c];
        EXPECT_NEAR(f, 0.0, 1e-10 * biggest) << i;
    }
}

TEST(Bomat, BarsInOneHostSumAndBarsInTiedSolidsAddNothing) {
    SkewBar m;
    m.addBar(2, 11, {2.5, 1.5, 4.0}, 12, {1.2, 0.9, 2.0});
    ModelStore& S = m.s;
    constexpr int N = 36;
    auto snapshot = [&](Mat<double, N, N>& G) {
        for (int i = 1; i <= N; ++i)
            for (int j = 1; j <= N; ++j) G(i, j) = S.GK(i, j);
        clearGK(S, N);
    };
    static Mat<double, N, N> G1, G2;
    S.NSEL = 1;
    BOmat(S);
    snapshot(G1);
    // bar 2 alone: its nodes in the place of bar 1
    S.ICON(1, 2) = 11;
    S.ICON(2, 2) = 12;
    BOmat(S);
    snapshot(G2);
    S.ICON(1, 2) = 9;
    S.ICON(2, 2) = 10;
    S.NSEL = 2;
    BOmat(S);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j)
            EXPECT_NEAR(S.GK(i, j), G1(i, j) + G2(i, j), 1e-9) << i << "," << j;
    EXPECT_NE(G1(1, 1), 0.0);  // both reach the host's dofs
    EXPECT_NE(G2(1, 1), 0.0);

    clearGK(S, N);
    S.ISURF(1) = 1;  // the host is tied to the beam: its bars are bonded there
    BOmat(S);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) ASSERT_EQ(S.GK(i, j), 0.0) << i << "," << j;
}

// ----------------------------------------------------------------- BOINTF

TEST(Bointf, SlipsAreSolidMinusBarAndStressesFollowTheLinearBranches) {
    XBar m;
    ModelStore& S = m.s;
    const P3 h{1e-3, -2e-3, 0.5e-3}, uA{2e-3, 1e-3, -1e-3}, uB{-1e-3, 0.0, 2e-3};
    m.moveHost(h);
    m.move(9, uA);
    m.move(10, uB);
    // The transverse components have no history: junk there must not matter.
    for (int b : {4, 5, 7, 8}) {
        S.ENVLST(1, b) = 0.5;
        S.ENVLSC(1, b) = -7.0;
        S.ENVMIN(1, b) = -1.0;
        S.ENVMAX(1, b) = 1.0;
    }
    BOINTF(S);
    const double xs[2] = {-BOND_GAUSS_F, BOND_GAUSS_F};
    for (int g = 0; g < 2; ++g) {
        const double N1 = (1.0 - xs[g]) / 2.0, N2 = (1.0 + xs[g]) / 2.0;
        for (int i = 0; i < 3; ++i) {
            const int b = 3 * g + 3 + i;
            const double slip = h[i] - (N1 * uA[i] + N2 * uB[i]);
            EXPECT_NEAR(S.RSLT(1, b), slip, 1e-15) << b;
            // |slip| < s1/6: the axial law is on its initial branch
            EXPECT_NEAR(S.RSLTC(1, b), (i == 0 ? k0b() : 100.0) * slip, 1e-12) << b;
        }
    }
}

TEST(Bointf, UniformSlipForcesOnHostAndBarBalance) {
    XBar m;
    ModelStore& S = m.s;
    const P3 h{1e-3, -2e-3, 3e-3};
    m.moveHost(h);  // the bar stays where it is
    for (int k = 1; k <= 30; ++k) S.FIDOF(k) = 0.5;  // forces add to what is there
    BOINTF(S);
    const double W = bondWeight(1.0);
    const double modulus[3] = {k0b(), 100.0, 100.0};
    for (int c = 0; c < 3; ++c) {
        double host = 0.0, bar = 0.0;
        for (int n = 1; n <= 8; ++n) host += S.FIDOF(3 * n - 2 + c) - 0.5;
        for (int n = 9; n <= 10; ++n) bar += S.FIDOF(3 * n - 2 + c) - 0.5;
        EXPECT_NEAR(host, 2.0 * W * modulus[c] * h[c], 1e-12) << c;
        EXPECT_NEAR(bar, -host, 1e-12) << c;
    }
}

TEST(Bointf, ForcesMatchTheBondStiffnessOnTheInitialBranch) {
    // On the initial branch the bond forces are KB times the displacements
    // (the two abscissae differ in the eighth figure only).
    SkewBar m;
    ModelStore& S = m.s;
    for (int k = 1; k <= 30; ++k) S.UDOF(k) = 1e-4 * std::sin(1.7 * k);
    BOmat(S);
    BOINTF(S);
    for (int k = 1; k <= 30; ++k) {
        double f = 0.0;
        for (int j = 1; j <= 30; ++j) f += S.GK(k, j) * S.UDOF(j);
        EXPECT_NEAR(S.FIDOF(k), f, 1e-6 * std::fabs(f) + 1e-12) << k;
    }
    for (int b = 3; b <= 8; ++b) EXPECT_LT(std::fabs(S.RSLT(1, b)), S1 / 6.0) << b;
}

// ---------------------------------------------------------------- failures

TEST(BondDeathTest, BarWithoutHostStopsTheRun) {
    XBar m;
    m.s.IHOST(1) = 0;
    // the record goes to the console (stdout); the death test reads stderr
    EXPECT_EXIT(
        {
            dup2(2, 1);
            BOINTF(m.s);
        },
        ::testing::ExitedWithCode(EXIT_STOPPED), "III=0 IN SUB\\.BOINTF");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            BOmat(m.s);
        },
        ::testing::ExitedWithCode(EXIT_STOPPED), "III=0 IN SUB\\.BOmat");
}

}  // namespace
}  // namespace ts
