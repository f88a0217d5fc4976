// Steel bar element: host box mapping, axial stiffness, strain with its
// thermal part and nodal forces.
#include <gtest/gtest.h>

#include <cmath>

#include "steel/bar_element.hpp"
#include "steel_models.hpp"

namespace ts {
namespace {

using namespace steel_test;

// ------------------------------------------------------------ host mapping

TEST(HostShape, IsOneAtItsOwnNodeAndAnEighthAtTheCentre) {
    // An off-origin box with three different sides, so that swapped axes or
    // a centre taken from the wrong nodes show.
    BarModel m({1.0, -2.0, 0.5}, {2.0, 3.0, 4.0});
    const ModelStore& S = m.s;
    Vec<double, 8> N;
    for (int k = 1; k <= 8; ++k) {
        hostShape(S, 1, S.CX(k), S.CY(k), S.CZ(k), N);
        for (int j = 1; j <= 8; ++j) EXPECT_NEAR(N(j), j == k ? 1.0 : 0.0, 1e-15) << k << "," << j;
    }
    hostShape(S, 1, 2.0, -0.5, 2.5, N);
    for (int j = 1; j <= 8; ++j) EXPECT_NEAR(N(j), 0.125, 1e-15) << j;
}

TEST(HostShape, HOSTSFTakesTheBarMidpoint) {
    BarModel m({1.0, -2.0, 0.5}, {2.0, 3.0, 4.0});
    // bar 1 centred on host node 3 (3, 1, 0.5); bar 2 centred on the box
    m.addBar(1, 9, {2.5, 0.8, 0.3}, 10, {3.5, 1.2, 0.7});
    m.addBar(2, 11, {1.2, -1.5, 1.0}, 12, {2.8, 0.5, 4.0});
    Vec<double, 8> N;
    HOSTSF(m.s, 1, N);
    for (int j = 1; j <= 8; ++j) EXPECT_NEAR(N(j), j == 3 ? 1.0 : 0.0, 1e-15) << j;
    HOSTSF(m.s, 2, N);
    for (int j = 1; j <= 8; ++j) EXPECT_NEAR(N(j), 0.125, 1e-15) << j;
}

// ------------------------------------------------------------------ STMAT

TEST(Stmat, BarAlongXAddsOnlyTheAxialCouplingOfTheXDofs) {
    BarModel m;
    m.addBar(1, 9, {0.2, 0.5, 0.7}, 10, {1.8, 0.5, 0.7});
    STMAT(m.s);
    const double k = E * AREA / 1.6;
    // node 9 x = dof 25, node 10 x = dof 28
    for (int i = 1; i <= 30; ++i) {
        for (int j = 1; j <= 30; ++j) {
            double expected = 0.0;
            if ((i == 25 || i == 28) && (j == 25 || j == 28)) expected = i == j ? k : -k;
            EXPECT_NEAR(m.s.GK(i, j), expected, 1e-9) << i << "," << j;
        }
    }
}

TEST(Stmat, SkewBarGivesKccTBlocksAndTiedBarsAddNothing) {
    BarModel m;
    const P3 A{0.4, 0.5, 0.3}, d{0.6, -0.3, 0.9};
    m.addBar(1, 9, A, 10, {A[0] + d[0], A[1] + d[1], A[2] + d[2]});
    // a bar with a tied end gets its axial stiffness with the tied solid
    m.addBar(2, 11, {0.1, 0.1, 0.1}, 12, {1.9, 0.1, 0.1});
    m.s.ISSURF(2) = 1;
    STMAT(m.s);
    const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double k = E * AREA / L;
    for (int i = 1; i <= 36; ++i) {
        for (int j = 1; j <= 36; ++j) {
            double expected = 0.0;
            if (i >= 25 && i <= 30 && j >= 25 && j <= 30) {
                const int ni = (i - 25) / 3, nj = (j - 25) / 3;  // 0 = node A, 1 = node B
                const double cc = d[(i - 25) % 3] * d[(j - 25) % 3] / (L * L);
                expected = (ni == nj ? k : -k) * cc;
            }
            EXPECT_NEAR(m.s.GK(i, j), expected, 1e-9) << i << "," << j;
        }
    }
}

// ----------------------------------------------------------------- STINTF

TEST(Stintf, TensionStrainPullsNodeAAwayFromNodeB) {
    // A tied bar (ISSURF != 0) gets its strain and forces like any other.
    for (int issurf : {0, 2}) {
        BarModel m;
        const P3 A{0.4, 0.5, 0.3}, d{0.6, -0.3, 0.9};
        const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const P3 c{d[0] / L, d[1] / L, d[2] / L};
        m.addBar(1, 9, A, 10, {A[0] + d[0], A[1] + d[1], A[2] + d[2]});
        m.s.ISSURF(1) = issurf;
        // Both nodes translate by t; B moreover moves by 2e-4 L along the bar
        // and by p across it (p . c = 0), which must not strain it.
        const P3 t{0.3, -0.2, 0.1}, p{0.3, 0.0, -0.2};
        const double dl = 2e-4 * L;
        m.move(9, t);
        m.move(10, {t[0] + dl * c[0] + p[0], t[1] + dl * c[1] + p[1], t[2] + dl * c[2] + p[2]});
        for (int k = 25; k <= 30; ++k) m.s.FIDOF(k) = 1.0;  // forces add to what is there
        STINTF(m.s, 0, 0);
        EXPECT_NEAR(m.s.RSLT(1, 2), 2e-4, 1e-15) << issurf;
        EXPECT_NEAR(m.s.RSLTC(1, 2), 40.0, 1e-9) << issurf;
        const double F = 40.0 * AREA;
        for (int mm = 1; mm <= 3; ++mm) {
            EXPECT_NEAR(m.s.FIDOF(24 + mm), 1.0 - F * c[mm - 1], 1e-9) << issurf << " A " << mm;
            EXPECT_NEAR(m.s.FIDOF(27 + mm), 1.0 + F * c[mm - 1], 1e-9) << issurf << " B " << mm;
        }
    }
}

// A bar along x in the 2-cube host, nodes 9 and 10, length 0.8, midpoint
// (0.6, 0.5, 1.5); the host's temperature change is the linear field
// 10 + 3x + 2y - z, so the midpoint value 11.3 is exact under the mapping.
struct ThermalBar : BarModel {
    static constexpr double L = 0.8, ALPHS = 1e-5, DT_MID = 11.3;
    ThermalBar() {
        addBar(1, 9, {0.2, 0.5, 1.5}, 10, {1.0, 0.5, 1.5});
        s.ALPHS = ALPHS;
        for (int n = 1; n <= 8; ++n) s.DTEMP(n) = 10.0 + 3.0 * s.CX(n) + 2.0 * s.CY(n) - s.CZ(n);
    }
    void strain(double eps) { move(10, {eps * L, 0.0, 0.0}); }
};

TEST(Stintf, ThermalStrainIsTakenOnceInTheFirstPassAndKept) {
    ThermalBar m;
    STINTF(m.s, 0, 1);
    const double eth = -ThermalBar::ALPHS * ThermalBar::DT_MID;
    EXPECT_NEAR(m.s.ETHS(1), eth, 1e-15);
    EXPECT_NEAR(m.s.RSLT(1, 2), eth, 1e-15);
    EXPECT_NEAR(m.s.RSLTC(1, 2), E * eth, 1e-9);

    // Later passes of the step neither read DTEMP nor add to ETHS again.
    for (int n = 1; n <= 8; ++n) m.s.DTEMP(n) = 50.0;
    m.strain(1e-4);
    for (int pass = 1; pass <= 2; ++pass) {
        STINTF(m.s, 1, 1);
        EXPECT_NEAR(m.s.ETHS(1), eth, 1e-15) << pass;
        EXPECT_NEAR(m.s.RSLT(1, 2), 1e-4 + eth, 1e-15) << pass;
    }

    // The first pass of the next step adds that step's part.
    STINTF(m.s, 0, 1);
    EXPECT_NEAR(m.s.ETHS(1), eth - ThermalBar::ALPHS * 50.0, 1e-15);
    EXPECT_NEAR(m.s.RSLT(1, 2), 1e-4 + eth - ThermalBar::ALPHS * 50.0, 1e-15);
}

TEST(Stintf, WithoutTemperatureLoadingTheLawSeesTheTotalStrain) {
    ThermalBar m;
    m.s.ETHS(1) = 5e-4;  // from earlier steps
    m.strain(1e-4);
    for (int iter : {0, 1}) {
        STINTF(m.s, iter, 0);
        EXPECT_NEAR(m.s.RSLT(1, 2), 1e-4, 1e-15) << iter;
        EXPECT_NEAR(m.s.RSLTC(1, 2), 20.0, 1e-9) << iter;
        EXPECT_EQ(m.s.ETHS(1), 5e-4) << iter;
    }
}

TEST(Stintf, AbsentBarIsStrainFreeAndStartsFromItsPlacement) {
    // Two bars per section, two layers: bars 2 and 4 have section index 2.
    BarModel m;
    m.s.NSS = 2;
    m.s.IPNST = 1;
    m.s.ALPHS = 1e-5;
    m.s.ETHS(2) = 7e-4;  // stale: must be dropped while absent
    m.s.ETHS(4) = 7e-4;
    for (int a = 1; a <= 4; ++a) {
        const double y = 0.2 * a;
        m.addBar(a, 8 + 2 * a - 1, {0.5, y, 1.0}, 8 + 2 * a, {1.5, y, 1.0});
    }
    for (int n = 1; n <= 8; ++n) m.s.DTEMP(n) = 20.0;
    auto strainAll = [&](double eps) {
        for (int a = 1; a <= 4; ++a) m.move(8 + 2 * a, {eps, 0.0, 0.0});  // L = 1
    };
    const double eth = -1e-5 * 20.0;

    // While absent: zero strain, zero thermal strain, no force, in every
    // pass; the current total strain is its reference.
    const double absentStrain[2] = {3e-4, 3.5e-4};
    for (int iter : {0, 1}) {
        strainAll(absentStrain[iter]);
        for (int k = 25; k <= 48; ++k) m.s.FIDOF(k) = 0.0;
        STINTF(m.s, iter, 1);
        for (int a : {2, 4}) {
            EXPECT_EQ(m.s.RSLT(a, 2), 0.0) << a << " " << iter;
            EXPECT_EQ(m.s.RSLTC(a, 2), 0.0) << a << " " << iter;
            EXPECT_EQ(m.s.ETHS(a), 0.0) << a << " " << iter;
            EXPECT_EQ(m.s.EREF(a), absentStrain[iter]) << a << " " << iter;
            const int n = 8 + 2 * a - 1;  // node A; node B follows
            for (int k = 3 * n - 2; k <= 3 * n + 3; ++k) EXPECT_EQ(m.s.FIDOF(k), 0.0) << k;
        }
        // the present ones see all of it
        for (int a : {1, 3}) {
            EXPECT_NEAR(m.s.RSLT(a, 2), absentStrain[iter] + eth, 1e-15) << a << " " << iter;
        }
    }

    // Placed in the next step: the strain counts from the placement on.
    m.s.IPNST = 2;
    strainAll(5e-4);
    STINTF(m.s, 0, 1);
    for (int a : {2, 4}) {
        EXPECT_NEAR(m.s.ETHS(a), eth, 1e-15) << a;
        EXPECT_NEAR(m.s.RSLT(a, 2), 5e-4 - 3.5e-4 + eth, 1e-15) << a;
        EXPECT_NEAR(m.s.RSLTC(a, 2), E * (5e-4 - 3.5e-4 + eth), 1e-9) << a;
        EXPECT_EQ(m.s.EREF(a), 3.5e-4) << a;
    }
    strainAll(6e-4);
    STINTF(m.s, 1, 1);
    for (int a : {2, 4}) EXPECT_NEAR(m.s.RSLT(a, 2), 6e-4 - 3.5e-4 + eth, 1e-15) << a;
}

}  // namespace
}  // namespace ts
