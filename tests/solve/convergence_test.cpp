// CONVCK: residual, convergence measure and the next pass state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "solve/system.hpp"

namespace ts {
namespace {

// Equations 1..n with the given accumulated external and internal forces.
void forces(ModelStore& S, const std::vector<double>& ftot, const std::vector<double>& finte) {
    // The number of equations comes from ftot alone, so finte must have at least as many entries.
    S.NEQ = static_cast<int>(ftot.size());
    for (int q = 1; q <= S.NEQ; ++q) {
        S.FTOT(q) = ftot[q - 1];
        S.FINTE(q) = finte[q - 1];
    }
}

TEST(Convck, NothingMovedAndNothingUnbalancedCountsAsConverged) {
    auto S = makeStore();
    forces(*S, {0, 0}, {0, 0});
    int ITER = 3;
    EXPECT_TRUE(CONVCK(*S, ITER));
    // The measure is 0 / 0 here. NaN fails every comparison, yet the state must count as
    // converged, which shows in ITER going back to 0.
    EXPECT_TRUE(std::isnan(S->CONV));
    EXPECT_EQ(ITER, 0);
}

TEST(Convck, UnbalanceWithoutAnyInternalForceIsInfinite) {
    auto S = makeStore();
    forces(*S, {0, 2}, {0, 0});
    int ITER = 0;
    // The return value does not mean convergence: it is true here although ITER moves on to 1 for
    // another pass. It turns false only in the test with non-finite forces.
    EXPECT_TRUE(CONVCK(*S, ITER));
    EXPECT_TRUE(std::isinf(S->CONV));
    EXPECT_EQ(ITER, 1);
    EXPECT_EQ(S->RESID(2), 2.0);
}

TEST(Convck, ToleranceGrowsWithThePassCount) {
    EXPECT_EQ(convTolerance(0), 0.001);
    EXPECT_EQ(convTolerance(10), 0.001);
    EXPECT_EQ(convTolerance(11), 0.005);
    EXPECT_EQ(convTolerance(1000), 0.005);
    EXPECT_EQ(convTolerance(1001), 0.01);

    // measure |r| / 1: internal force 1 at equation 1, residual r at equation 2
    struct Case {
        int ITER;
        double r;
        int next;
    };
    const std::vector<Case> cases = {
        {0, 0.0005, 0}, {10, 0.003, 11}, {11, 0.003, 0},    {11, 0.007, 12},
        {1000, 0.007, 1001}, {1001, 0.007, 0}, {1001, 0.02, 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ITER " << c.ITER << " r " << c.r);
        auto S = makeStore();
        // The residual is (0, r) and the internal force has length 1, so CONV is r itself. The
        // pass count on entry picks the tolerance: 0.003 fails at ITER 10 against 0.001 but passes
        // at 11 against 0.005.
        forces(*S, {1.0, c.r}, {1.0, 0.0});
        int ITER = c.ITER;
        CONVCK(*S, ITER);
        EXPECT_NEAR(S->CONV, c.r, 1e-15);
        EXPECT_EQ(ITER, c.next);
    }
}

TEST(Convck, MeasureEqualToTheToleranceConverges) {
    auto S = makeStore();
    forces(*S, {1.0, 1000.0}, {0.0, 1000.0});  // sqrt(1 / 1e6)
    int ITER = 4;
    CONVCK(*S, ITER);
    // Checked exactly first, since the test proves that the limit is inclusive only if the measure
    // hits 0.001 to the bit.
    ASSERT_EQ(S->CONV, 0.001);
    EXPECT_EQ(ITER, 0);
}

TEST(Convck, MeasureIsRelativeToTheLargestInternalForceOfTheRun) {
    auto S = makeStore();
    forces(*S, {10.0}, {10.0});
    int ITER = 0;
    CONVCK(*S, ITER);
    // FMAX holds the sum of squares, 10 * 10. The second call brings only 1, so the larger value
    // stays and the divisor remains sqrt(100) = 10.
    EXPECT_EQ(S->FMAX, 100.0);
    forces(*S, {1.5}, {1.0});
    CONVCK(*S, ITER);
    EXPECT_DOUBLE_EQ(S->CONV, 0.05);  // 0.5 / 10, not 0.5 / 1
    EXPECT_EQ(ITER, 1);
    EXPECT_EQ(S->FMAX, 100.0);
}

TEST(Convck, JointPairsWatchTheirOwnUnbalance) {
    // pair (node 1, node 2): the x-dof of node 1 is equation 1, that of
    // node 2 has none; equation 2 carries a large balanced force
    auto S = makeStore();
    forces(*S, {1.25, 100.0}, {1.0, 100.0});
    S->NPAIR = 1;
    S->NPR(1, 1) = 1;
    S->NPR(2, 1) = 2;
    S->IEQ(1) = 1;
    // Equation number 0 marks a dof without an equation, which must be left out of the pair sums.
    S->IEQ(4) = 0;
    int ITER = 0;
    CONVCK(*S, ITER);
    EXPECT_EQ(S->FMAXP, 1.0);
    EXPECT_DOUBLE_EQ(S->CONV, 0.25);  // the pair measure, not 0.25 / sqrt(10001)
    EXPECT_EQ(ITER, 1);
}

TEST(Convck, NonFiniteResidualOrForceIsReported) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One case has an infinite external force and the other a NaN internal force, each at equation
    // 1.
    for (const auto& [ftot, finte] : std::vector<std::pair<double, double>>{{inf, 1.0}, {1.0, nan}}) {
        auto S = makeStore();
        forces(*S, {ftot, 0.0}, {finte, 1.0});
        int ITER = 0;
        EXPECT_FALSE(CONVCK(*S, ITER));
    }
    auto S = makeStore();
    forces(*S, {1.0, 2.0}, {1.0, 2.0});
    int ITER = 0;
    EXPECT_TRUE(CONVCK(*S, ITER));
}

}  // namespace
}  // namespace ts
