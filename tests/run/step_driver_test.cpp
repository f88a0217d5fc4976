// SOLV on small blocks of solids: exact constant-strain states, the thermal
// strain released through the correction passes, the pass limit, the
// unbalance dropped at the end of a step, the envelope tables and a singular
// system; each with the default sparse solution of the free block and with
// the dense reference.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <limits>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "model/capacity.hpp"
#include "solve/block_model.hpp"
#include "run/step_driver.hpp"

namespace ts::solve_test {
namespace {

constexpr double E = 200.0, NU = 0.25, ALPHA = 1e-5, DT = 30.0;

// The ITER values of the "CONV,ITER,MMM=" records, in order.
std::vector<int> passStates(const std::string& out) {
    std::vector<int> iters;
    const std::regex pass("CONV,ITER,MMM= *\\S+ +(-?[0-9]+) +[0-9]+");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), pass); it != std::sregex_iterator(); ++it)
        iters.push_back(std::stoi((*it)[1]));
    return iters;
}

// Every integration point of every element carries the stress s (to tol).
void expectStress(const ModelStore& S, const std::array<double, 6>& s, double tol) {
    for (int e = 1; e <= S.NEL; ++e)
        for (int g = 1; g <= 8; ++g)
            for (int i = 1; i <= 6; ++i)
                ASSERT_NEAR(S.SIG(i, g, e), s[i - 1], tol) << "element " << e << " point " << g << " component " << i;
}

// Every node of the block has the displacement (ax x, ay y, az z) (to tol).
void expectLinearDisplacement(const ModelStore& S, double ax, double ay, double az, double tol) {
    for (int n = 1; n <= S.NNODE; ++n) {
        ASSERT_NEAR(S.UDOF(dof0(n) + 1), ax * S.CX(n), tol) << n;
        ASSERT_NEAR(S.UDOF(dof0(n) + 2), ay * S.CY(n), tol) << n;
        ASSERT_NEAR(S.UDOF(dof0(n) + 3), az * S.CZ(n), tol) << n;
    }
}

// A fresh store of the old capacity solved by the sparse (false) or the dense
// (true) solver; the sparse one assembles into the sparse matrix, as the
// program does.
class SolvBlocks : public ::testing::TestWithParam<bool> {
protected:
    SolvBlocks() { S->DENSE = GetParam(); }
    std::unique_ptr<ModelStore> S = makeStore(ts::sizeFor(ts::ModelCounts{}, GetParam()));
    Workspace WS;
};

std::string solverName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dense" : "Sparse"; }

TEST_P(SolvBlocks, UniformTensionByLoadsIsReproducedInTheFirstPass) {
    // 2 x 2 x 2 boxes of 1.5 x 1 x 0.5; end faces loaded by a stress p, held
    // against rigid motion only
    const Block B = blockModel(*S, 2, 2, 2, 1.5, 1.0, 0.5, E, NU, ALPHA);
    holdMinimally(*S, B);
    const double p = 3.0;
    for (int k = 0; k < B.nz; ++k)
        for (int j = 0; j < B.ny; ++j)
            for (int dj : {0, 1})
                for (int dk : {0, 1}) {
                    const double share = p * B.hy * B.hz / 4.0;
                    S->FLOAD(dof0(B.node(B.nx, j + dj, k + dk)) + 1) += share;
                    S->FLOAD(dof0(B.node(0, j + dj, k + dk)) + 1) -= share;
                }
    const std::string out = console([&] { SOLV(*S, WS, 1, 5); });
    EXPECT_EQ(passStates(out), std::vector<int>{0});
    EXPECT_EQ(S->ITER, 0);
    expectStress(*S, {p, 0, 0, 0, 0, 0}, 1e-12);
    expectLinearDisplacement(*S, p / E, -NU * p / E, -NU * p / E, 1e-15);
}

TEST_P(SolvBlocks, BlockHeldAlongItsAxisTakesTheFullThermalStress) {
    // 3 x 1 x 1 unit boxes, x held on both end faces, free to expand sideways
    const Block B = blockModel(*S, 3, 1, 1, 1.0, 1.0, 1.0, E, NU, ALPHA);
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j) {
            S->IB(1, B.node(0, j, k)) = 1;
            S->IB(1, B.node(B.nx, j, k)) = 1;
        }
    holdLaterally(*S, B);
    uniformIncrement(*S, DT);
    const std::string out = console([&] { SOLV(*S, WS, 7, 2); });  // exactly the passes it needs

    const double sx = -E * ALPHA * DT;
    expectStress(*S, {sx, 0, 0, 0, 0, 0}, 1e-12);
    const double lateral = (1 + NU) * ALPHA * DT;
    expectLinearDisplacement(*S, 0.0, lateral, lateral, 1e-15);

    // linear: the first correction pass releases the thermal strain, the
    // second moves the reactions only and finds the balance
    EXPECT_EQ(passStates(out), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(S->ITER, 0);
    EXPECT_EQ(countOf(out, "----Before CALMAT-------"), 3);
    EXPECT_EQ(countOf(out, "----After  CALMAT------"), 3);
    std::vector<int> modes;
    const std::regex ind("Before LEQLUD IND= *([0-9]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), ind); it != std::sregex_iterator(); ++it)
        modes.push_back(std::stoi((*it)[1]));
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 1}));
    const std::regex stepSeven("CONV,ITER,MMM=[^\n]* 7\n");  // the step number closes each record
    EXPECT_EQ(std::distance(std::sregex_iterator(out.begin(), out.end(), stepSeven), std::sregex_iterator()), 3);
    EXPECT_EQ(countOf(out, "NOT CONVERGENCE"), 0);
    // the accumulated external force ends equal to the internal force
    for (int q = 1; q <= S->NEQ; ++q) ASSERT_NEAR(S->FTOT(q), S->FINTE(q), 1e-12) << q;
}

TEST_P(SolvBlocks, BlockFreeToExpandStaysUnstressed) {
    const Block B = blockModel(*S, 2, 2, 2, 1.5, 1.0, 0.5, E, NU, ALPHA);
    holdMinimally(*S, B);
    uniformIncrement(*S, DT);
    const std::string out = console([&] { SOLV(*S, WS, 1, 10); });
    EXPECT_EQ(S->ITER, 0);
    EXPECT_EQ(passStates(out).back(), 0);
    expectStress(*S, {0, 0, 0, 0, 0, 0}, 1e-12);
    expectLinearDisplacement(*S, ALPHA * DT, ALPHA * DT, ALPHA * DT, 1e-15);
}

TEST_P(SolvBlocks, NoCorrectionPassAllowedStopsAfterOnePassAndDropsTheUnbalance) {
    const Block B = blockModel(*S, 1, 1, 2, 1.0, 1.0, 1.0, E, NU, ALPHA);
    holdMinimally(*S, B);
    uniformIncrement(*S, DT);
    std::string out = console([&] { SOLV(*S, WS, 1, 0); });
    EXPECT_EQ(passStates(out), std::vector<int>{1});
    EXPECT_EQ(S->ITER, 1);
    EXPECT_EQ(countOf(out, "******* NOT CONVERGENCE *******"), 1);
    // the thermal strain was removed but nothing has moved yet
    const double s0 = -E * ALPHA * DT / (1 - 2 * NU);
    expectStress(*S, {s0, s0, s0, 0, 0, 0}, 1e-12);
    expectLinearDisplacement(*S, 0, 0, 0, 0);

    // the next step starts balanced: what was left is not carried over
    uniformIncrement(*S, 0.0);
    out = console([&] { SOLV(*S, WS, 2, 10); });
    EXPECT_EQ(passStates(out), std::vector<int>{0});
    EXPECT_EQ(countOf(out, "NOT CONVERGENCE"), 0);
    expectStress(*S, {s0, s0, s0, 0, 0, 0}, 1e-12);
}

TEST_P(SolvBlocks, ResidualOfThePreviousStepFeedsBackAtTheDesignatedDofs) {
    const Block B = blockModel(*S, 1, 1, 2, 1.0, 1.0, 1.0, E, NU, ALPHA);
    holdMinimally(*S, B);
    uniformIncrement(*S, DT);
    console([&] { SOLV(*S, WS, 1, 0); });  // leaves the unbalance of its only pass
    const int d = dof0(B.node(1, 1, 2)) + 1;  // x of the far top corner, free
    const int q = S->IEQ(d);
    const double left = S->RESID(q);
    ASSERT_NE(left, 0.0);

    S->FLOAD(d) = 2.0;
    S->LDOF(1) = d;
    S->LFAC(1) = 0.5;
    S->LDOF(2) = MXDOF + 10;  // beyond the dofs: no feedback
    S->LFAC(2) = 1.0;
    uniformIncrement(*S, 0.0);
    console([&] { SOLV(*S, WS, 2, 0); });
    EXPECT_DOUBLE_EQ(S->RHS(q), 2.0 - 0.5 * left);
    for (int k = 1; k <= S->NDOF; ++k) {
        if (k != d) {
            EXPECT_EQ(S->RHS(S->IEQ(k)), 0.0) << k;
        }
    }
}

TEST(Solv, EnvelopesKeepMinimumMaximumAndLastWithCompanions) {
    // an unloaded block: every pass balances at once; the bar results are set
    // by hand as the steel routines would leave them
    auto S = makeStore();
    Workspace WS;
    const Block B = blockModel(*S, 1, 1, 1, 1.0, 1.0, 1.0, E, NU, ALPHA);
    holdMinimally(*S, B);
    S->NSEL = 1;
    S->RSLT(1, 1) = -9.0;  // kind 1 carries no values
    S->RSLT(2, 2) = -9.0;  // bar 2 is beyond NSEL
    struct Step {
        double v, c;
        double min, minC, max, maxC;
    };
    const std::vector<Step> steps = {
        {-3.0, 30.0, -3.0, 30.0, 0.0, 0.0},  // first negative value: a minimum only
        {4.0, 40.0, -3.0, 30.0, 4.0, 40.0},
        {-1.0, 10.0, -3.0, 30.0, 4.0, 40.0},
        {-5.0, 50.0, -5.0, 50.0, 4.0, 40.0},
        {0.0, 60.0, -5.0, 50.0, 4.0, 40.0},  // a zero is a last value as well
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const Step& s = steps[i];
        for (int kind = 2; kind <= 8; ++kind) {
            S->RSLT(1, kind) = s.v * kind;
            S->RSLTC(1, kind) = s.c * kind;
        }
        const std::string out = console([&] { SOLV(*S, WS, static_cast<int>(i) + 1, 5); });
        ASSERT_EQ(passStates(out), std::vector<int>{0});  // 0 / 0: nothing moved, nothing unbalanced
        for (int kind = 2; kind <= 8; ++kind) {
            SCOPED_TRACE(kind);
            EXPECT_EQ(S->ENVMIN(1, kind), s.min * kind);
            EXPECT_EQ(S->ENVMNC(1, kind), s.minC * kind);
            EXPECT_EQ(S->ENVMAX(1, kind), s.max * kind);
            EXPECT_EQ(S->ENVMXC(1, kind), s.maxC * kind);
            EXPECT_EQ(S->ENVLST(1, kind), s.v * kind);
            EXPECT_EQ(S->ENVLSC(1, kind), s.c * kind);
        }
        EXPECT_EQ(S->ENVMIN(1, 1), 0.0);
        EXPECT_EQ(S->ENVMIN(2, 2), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(BothSolvers, SolvBlocks, ::testing::Bool(), solverName);

using SolvBlocksDeathTest = SolvBlocks;

TEST_P(SolvBlocksDeathTest, UnrestrainedBlockIsSingular) {
    // The pivot threshold is absolute: with a small modulus the rounding left
    // in the pivots of the rigid-body modes stays far below it, while the
    // others stay far above.  Column 18 (z of node 6) is the first that
    // depends on the earlier ones: the rotation about the line through nodes
    // 7 and 8 moves only nodes 1..6.
    blockModel(*S, 1, 1, 1, 1.0, 1.0, 1.0, 1e-3, NU, ALPHA);
    EXPECT_STOPS_WITH("WRONG +18\n", SOLV(*S, WS, 1, 5));
}

TEST_P(SolvBlocksDeathTest, NodeOutsideEveryElementStopsAtItsColumn) {
    // a held block and one more node that no element holds: its x-dof is
    // the 19th free equation and meets a zero column.  Standard error names
    // the step, that equation and its node before the console's record.
    const Block B = blockModel(*S, 1, 1, 1, 1.0, 1.0, 1.0, E, NU, ALPHA);
    holdMinimally(*S, B);
    S->NNODE = 9;
    S->CX(9) = 5.0;
    S->ITS = 2;
    EXPECT_STOPS_WITH("the system of step 2 \\(to time point 3, day [0-9.]+\\) is singular: the pivot of free "
                      "equation 19, the axial displacement of node 9, .*the files of an earlier run of this name "
                      "have been replaced\n.*WRONG +19\n",
                      SOLV(*S, WS, 2, 5));
}

TEST_P(SolvBlocksDeathTest, ANonFiniteResidualIsNotTakenForConvergence) {
    // An infinite load makes the forces of the first pass not a number: the
    // pass is reported as not converged and the run stops naming the step,
    // instead of going on as if the step had converged; standard error says
    // what to look at.
    const Block B = blockModel(*S, 1, 1, 1, 1.0, 1.0, 1.0, E, NU, ALPHA);
    holdMinimally(*S, B);
    S->FLOAD(dof0(B.node(1, 1, 1)) + 1) = std::numeric_limits<double>::infinity();
    EXPECT_STOPS_WITH("step 3 \\(to time point 4\\) met forces that are not numbers: look at the load factors"
                      ".*NOT CONVERGENCE \\*+ +NaN\n.*not finite in step 3",
                      SOLV(*S, WS, 3, 5));
}

INSTANTIATE_TEST_SUITE_P(BothSolvers, SolvBlocksDeathTest, ::testing::Bool(), solverName);

}  // namespace
}  // namespace ts::solve_test

