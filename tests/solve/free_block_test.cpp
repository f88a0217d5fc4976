// The solution of the free block: the sparse factorisation agrees with the
// dense reference, reuses its factors, and leaves every block it cannot
// trust to LEQLUD, whose status then decides.
#include <gtest/gtest.h>

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <cmath>
#include <random>
#include <utility>

#include <string>
#include <vector>

#include "model/store.hpp"
#include "solve/free_block.hpp"
#include "support/console_capture.hpp"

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

// The same chain in the sparse global matrix of a store without the dense
// GK, as the program assembles it: a pattern pass, then a value pass.
std::unique_ptr<ModelStore> sparseChain(int n, double k, bool held) {
    ts::ModelSize z;
    z.dofs = n + 1;
    z.denseMatrix = false;
    auto S = makeStore(z);
    S->NFRE = S->NEQ = n;
    const double K[4] = {k, -k, -k, k};
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) S->KSP.startPattern(n);
        else S->KSP.startValues();
        for (int i = held ? 1 : 2; i <= n; ++i) {
            const int pos[2] = {i - 1, i};  // position 0: the held point, left out
            S->KSP.add(pos, 2, K);
        }
        if (pass == 0) S->KSP.finishPattern();
    }
    return S;
}

TEST(FreeBlock, ABlockBeyondTheOldCapacityIsSolvedBySupernodalFactors) {
    const int n = 3100;  // beyond the 3006 equations of the dense solver
    auto S = sparseChain(n, 4.0, true);
    ts::Workspace WS;
    std::vector<double> b(n, 0.0);
    b[n - 1] = 1.0;  // a unit force at the free end stretches every spring by 1 / k
    int IND = 0;
    ts::solveFreeBlock(*S, WS, b.data(), IND);
    ASSERT_EQ(IND, 0);
    EXPECT_TRUE(ts::freeBlockIsSparse(WS));
    for (int i = 0; i < n; ++i) ASSERT_NEAR(b[i], (i + 1) / 4.0, 1e-9 * (i + 1)) << i;
}

TEST(FreeBlock, AnUntrustedSparseBlockFallsBackToTheDenseLUWithAReport) {
    auto S = sparseChain(5, 1.0, false);
    ts::Workspace WS;
    double b[5] = {1, -1, 0, 0, 0};
    int IND = 0;
    ::testing::internal::CaptureStderr();
    ts::solveFreeBlock(*S, WS, b, IND);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ts::freeBlockIsSparse(WS));
    EXPECT_EQ(IND, 5);  // as from the dense GK: the dense solver's column of the vanishing pivot
    EXPECT_NE(err.find("cannot be trusted; the step is solved by the dense LU (LEQLUD)"), std::string::npos) << err;
    EXPECT_EQ(WS.fallbacks, 1);
}

TEST(FreeBlockDeathTest, AnUntrustedBlockBeyondTheDenseSolversCapacityStops) {
    auto S = sparseChain(3100, 1.0, false);
    ts::Workspace WS;
    std::vector<double> b(3100, 0.0);
    int IND = 0;
    EXPECT_STOPS_WITH("\\(3100 equations\\) cannot be trusted .* takes at most 3006 equations: the run stops",
                      ts::solveFreeBlock(*S, WS, b.data(), IND));
}

}  // namespace

// Irregular patterns: the simplicial solution equals, to the bit, one from
// the factors of Eigen's own SimplicialLDLT with its AMD ordering run from
// the lower triangle (the same ordering, the same factors), for blocks of 3 x 3 couplings between random pairs of nodes
// (diagonally dominant, so positive definite) and a few entries that cancel
// to exactly zero and leave the pattern.
TEST(FreeBlock, TheSimplicialSolutionIsEigensOwnToTheBit) {
    for (unsigned seed : {1u, 7u, 42u, 2024u}) {
        const int nodes = 60, n = 3 * nodes;
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> node(0, nodes - 1);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        ts::ModelSize z;
        z.denseMatrix = false;
        auto S = makeStore(z);
        S->NFRE = S->NEQ = n;
        std::vector<std::pair<int, int>> pairs;
        for (int a = 0; a < nodes; ++a) pairs.push_back({a, (a + 1) % nodes});
        for (int k = 0; k < 2 * nodes; ++k) pairs.push_back({node(rng), node(rng)});
        std::vector<std::vector<double>> blocks;
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            std::vector<double> K(36, 0.0);  // 6 x 6, column-major: [[D, C], [C^T, D]]
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    // every fifth coupling of a pair is an exact zero
                    const double c = (p % 5 == 0 && i != j) ? 0.0 : value(rng);
                    K[static_cast<std::size_t>(6 * (3 + j) + i)] = c;
                    K[static_cast<std::size_t>(6 * i + 3 + j)] = c;
                }
            for (int i = 0; i < 6; ++i) K[static_cast<std::size_t>(7 * i)] = 10.0 + value(rng);
            blocks.push_back(K);
        }
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0) S->KSP.startPattern(n);
            else S->KSP.startValues();
            for (std::size_t p = 0; p < pairs.size(); ++p) {
                const int a = pairs[p].first, c = pairs[p].second;
                if (a == c) continue;
                const int pos[6] = {3 * a + 1, 3 * a + 2, 3 * a + 3, 3 * c + 1, 3 * c + 2, 3 * c + 3};
                S->KSP.add(pos, 6, blocks[p].data());
            }
            if (pass == 0) S->KSP.finishPattern();
        }
        // Eigen's reference from the nonzero entries of the lower triangle
        std::vector<Eigen::Triplet<double>> lower;
        const std::vector<int>& cs = S->KSP.colStart();
        for (int j = 0; j < n; ++j)
            for (int p = cs[static_cast<std::size_t>(j)]; p < cs[static_cast<std::size_t>(j) + 1]; ++p) {
                const int i = S->KSP.rowIndex()[static_cast<std::size_t>(p)];
                const double v = S->KSP.values()[static_cast<std::size_t>(p)];
                if (i >= j && v != 0.0) lower.emplace_back(i, j, v);
            }
        Eigen::SparseMatrix<double> A(n, n);
        A.setFromTriplets(lower.begin(), lower.end());
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower> reference(A);
        ASSERT_EQ(reference.info(), Eigen::Success);
        Eigen::VectorXd b(n);
        for (int i = 0; i < n; ++i) b(i) = value(rng);
        // x = P^T L^-T D^-1 L^-1 P b with Eigen's factors and triangular
        // solves, D^-1 as a division as the program's solve applies it
        // (Eigen's own solve multiplies by 1 / d, which rounds otherwise)
        Eigen::VectorXd x = reference.permutationP() * b;
        reference.matrixL().solveInPlace(x);
        x.array() /= reference.vectorD().array();
        reference.matrixU().solveInPlace(x);
        x = reference.permutationPinv() * x;

        ts::Workspace WS;
        std::vector<double> u(b.data(), b.data() + n);
        int IND = 0;
        ts::solveFreeBlock(*S, WS, u.data(), IND);
        ASSERT_EQ(IND, 0);
        ASSERT_TRUE(ts::freeBlockIsSparse(WS));
        for (int i = 0; i < n; ++i) ASSERT_EQ(u[static_cast<std::size_t>(i)], x(i)) << "seed " << seed << ", " << i;
    }
}

// The rule of refactorisation against the least average cost per step found
// by trying every cycle length: steps that cost c_k = a + b k iterations k
// steps after a factorisation of `budget` iterations.  The rule sees a
// step's cost only once the step is done, so it may factorise one step after
// the best cycle; with steps of equal cost a factor is kept for good.
TEST(FreeBlock, AFactorisationPaysWhereTheAverageCostPerStepIsLeast) {
    struct Case {
        double budget, a, b;
    };
    for (const Case c : {Case{40, 13, 0.5}, Case{40, 17, 2.0}, Case{40, 5, 0.1}, Case{10, 1, 3.0}, Case{40, 50, 0.0},
                         Case{40, 13, 0.0}}) {
        const auto cost = [&](int k) { return static_cast<long long>(std::llround(c.a + c.b * k)); };
        // the best cycle: a factorisation, then T - 1 steps with the factor
        // (the longest of equally good ones)
        int best = 0;
        double least = 1e300;
        for (int T = 1; T <= 1000; ++T) {
            double sum = c.budget;
            for (int k = 1; k < T; ++k) sum += static_cast<double>(cost(k));
            if (sum / T < least + 1e-9) {  // the longest of equal cycles
                least = std::min(least, sum / T);
                best = T;
            }
        }
        // the rule, step by step after a factorisation
        int cycle = 0;
        long long before = 0;
        for (int s = 1; s <= 1000 && cycle == 0; ++s) {
            const long long last = s == 1 ? 0 : cost(s - 1);
            if (ts::factorisationPays(c.budget, s, before, last)) cycle = s;  // factorises s steps after
            before += cost(s);
        }
        SCOPED_TRACE("budget " + std::to_string(c.budget) + ", a " + std::to_string(c.a) + ", b " + std::to_string(c.b));
        if (best == 1000) {
            EXPECT_EQ(cycle, 0);  // never
        } else {
            EXPECT_GE(cycle, best);
            EXPECT_LE(cycle, best + 1);
        }
    }
    // within the step of the factorisation the budget is the measure
    EXPECT_FALSE(ts::factorisationPays(40.0, 0, 0, 40));
    EXPECT_TRUE(ts::factorisationPays(40.0, 0, 0, 41));
}
