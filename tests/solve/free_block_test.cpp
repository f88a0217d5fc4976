// The solution of the free block: the sparse factorisation agrees with the
// dense reference, reuses its factors, and leaves every block it cannot
// trust to LEQLUD, whose status then decides.
#include <gtest/gtest.h>

#include <cmath>

#include "model/store.hpp"
#include "solve/free_block.hpp"

namespace {

using ts::makeStore;
using ts::ModelStore;

// A chain of n springs of stiffness k between n + 1 points, the first held:
// the tridiagonal free block of the other n points.  With held = false the
// chain floats and the block is singular.
void chain(ModelStore& S, int n, double k, bool held) {
    S.NFRE = n;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) S.GK(i, j) = 0.0;
    for (int i = 1; i <= n; ++i) {
        S.GK(i, i) = (i < n ? 2 * k : k);
        if (i > 1) S.GK(i, i - 1) = S.GK(i - 1, i) = -k;
    }
    if (!held) S.GK(1, 1) = k;
}

TEST(FreeBlock, SparseSolutionEqualsTheDenseOneAndReusesItsFactors) {
    auto S = makeStore();
    ts::Workspace WS;
    chain(*S, 6, 3.0, true);
    double b1[6] = {1, 0, 0, 0, 0, 2}, b2[6] = {0, 1, 0, 0, 0, 0};
    int IND = 0;
    ts::solveFreeBlock(*S, WS, b1, IND);
    ASSERT_EQ(IND, 0);
    EXPECT_TRUE(ts::freeBlockIsSparse(WS));
    // held chain: the displacement of point i is (forces beyond it) summed / k
    const double load[6] = {1, 0, 0, 0, 0, 2};
    for (int i = 0; i < 6; ++i) {
        double u = 0.0;
        for (int j = 0; j <= i; ++j) {
            double beyond = 0.0;
            for (int m = j; m < 6; ++m) beyond += load[m];
            u += beyond / 3.0;
        }
        EXPECT_NEAR(b1[i], u, 1e-12) << i;
    }
    IND = 1;  // a correction pass: same factors, another right-hand side
    ts::solveFreeBlock(*S, WS, b2, IND);
    ASSERT_EQ(IND, 0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(b2[i], (i == 0 ? 1.0 : 2.0) / 3.0, 1e-12) << i;
}

TEST(FreeBlock, ASingularBlockFallsBackToTheDenseSolverAndItsStatus) {
    auto S = makeStore();
    ts::Workspace WS;
    chain(*S, 5, 1.0, false);
    double b[5] = {1, -1, 0, 0, 0};
    int IND = 0;
    ts::solveFreeBlock(*S, WS, b, IND);
    EXPECT_FALSE(ts::freeBlockIsSparse(WS));
    EXPECT_EQ(IND, 5);  // the dense solver's column of the vanishing pivot
}

TEST(FreeBlock, TheDenseOptionNeverFactorisesSparsely) {
    auto S = makeStore();
    ts::Workspace WS;
    chain(*S, 4, 2.0, true);
    S->DENSE = true;
    double b[4] = {0, 0, 0, 2};
    int IND = 0;
    ts::solveFreeBlock(*S, WS, b, IND);
    ASSERT_EQ(IND, 0);
    EXPECT_FALSE(ts::freeBlockIsSparse(WS));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], (i + 1) * 1.0, 1e-12);
}

TEST(FreeBlock, FewerThanTwoEquationsAreRefusedAsByTheDenseSolver) {
    auto S = makeStore();
    ts::Workspace WS;
    chain(*S, 1, 2.0, true);
    double b[1] = {1};
    int IND = 0;
    ts::solveFreeBlock(*S, WS, b, IND);
    EXPECT_EQ(IND, 30000);
}

}  // namespace
