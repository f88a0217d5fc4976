// LEQLUD, the dense solver, and CALMAT, the partitioned solution around it.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "solve/block_model.hpp"
#include "solve/system.hpp"

namespace ts::solve_test {
namespace {

// A column-major matrix with leading dimension ld, written by rows in the test.
struct Dense {
    int ld, n;
    std::vector<double> a;
    // Entries start at -7, so the rows between n and ld keep a recognisable value that shows
    // whether the solver wrote outside the matrix.
    Dense(int ld_, int n_, const std::vector<std::vector<double>>& rows) : ld(ld_), n(n_), a(ld_ * n_, -7.0) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) a[j * ld + i] = rows[i][j];
    }
    double* data() { return a.data(); }
};

TEST(Leqlud, SolvesAHandWorkedSystemWithTwoRightHandSides) {
    // rows (2 1 1), (4 -6 0), (-2 7 2): column 1 pivots on row 2; after it
    // column 2 holds 4 and 4, and the upper row stays
    Dense A(4, 3, {{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}});
    // x = (1, 2, 3) and x = (-1, 0.5, 0); leading dimension 5
    std::vector<double> B = {7, -8, 18, 99, 99, -1.5, -7, 5.5, 99, 99};
    int IP[3] = {0, 0, 0};
    double DET = 2.5;  // any non-zero value: the determinant is wanted
    int IND = 0;
    LEQLUD(A.data(), 4, 3, B.data(), 5, 2, DET, IP, PIVOT_EPS, IND);
    ASSERT_EQ(IND, 0);
    const double x[10] = {1, 2, 3, 99, 99, -1, 0.5, 0, 99, 99};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(B[i], x[i], 1e-14) << i;
    // IP holds the 1-based row chosen at each step, as numbered after the earlier interchanges.
    // Rows 1 and 2 are exchanged first; step 2 then finds 4 and 4 and stays on row 2.
    EXPECT_EQ(IP[0], 2);
    EXPECT_EQ(IP[1], 2);
    EXPECT_EQ(IP[2], 3);
    // The pivots are 4, 4 and 1, and the single interchange turns the product 16 into -16.
    EXPECT_NEAR(DET, -16.0, 1e-13);
    // rows beyond N in the leading dimension are left alone
    EXPECT_EQ(A.a[3], -7.0);
}

TEST(Leqlud, NoDeterminantWhenEnteredAsZero) {
    Dense A(2, 2, {{3, 1}, {1, 2}});
    std::vector<double> B = {5, 5};
    int IP[2];
    // Zero on entry switches the determinant off, and the solution must come out all the same.
    double DET = 0.0;
    int IND = 0;
    LEQLUD(A.data(), 2, 2, B.data(), 2, 1, DET, IP, PIVOT_EPS, IND);
    ASSERT_EQ(IND, 0);
    EXPECT_EQ(DET, 0.0);
    EXPECT_NEAR(B[0], 1.0, 1e-15);
    EXPECT_NEAR(B[1], 2.0, 1e-15);
}

TEST(Leqlud, EqualPivotMagnitudesKeepTheUpperRow) {
    Dense A(2, 2, {{1, 2}, {-1, 3}});
    std::vector<double> B = {3, 2};  // x = (1, 1)
    int IP[2];
    double DET = 1.0;
    int IND = 0;
    LEQLUD(A.data(), 2, 2, B.data(), 2, 1, DET, IP, PIVOT_EPS, IND);
    ASSERT_EQ(IND, 0);
    // Column 1 holds 1 and -1. A lower row takes over only if its magnitude is strictly larger, so
    // row 1 stays and the determinant 1 * 3 - 2 * (-1) = 5 keeps its sign.
    EXPECT_EQ(IP[0], 1);
    EXPECT_NEAR(B[0], 1.0, 1e-15);
    EXPECT_NEAR(B[1], 1.0, 1e-15);
    EXPECT_NEAR(DET, 5.0, 1e-14);
}

TEST(Leqlud, PivotThresholdIsInclusive) {
    // The largest double below the threshold, so the cases on either side of the limit are
    // neighbouring numbers.
    const double below = std::nextafter(1.0E-16, 0.0);
    struct Case {
        const char* name;
        std::vector<std::vector<double>> rows;
        int IND;
    };
    const std::vector<Case> cases = {
        {"first pivot at the threshold", {{1e-16, 0}, {0, 1}}, 0},
        {"negative first pivot at the threshold", {{-1e-16, 0}, {0, 1}}, 0},
        {"first pivot just below", {{below, 0}, {0, 1}}, 1},
        {"last pivot at the threshold", {{1, 0}, {0, 1e-16}}, 0},
        {"last pivot just below", {{1, 0}, {0, below}}, 2},
        {"last pivot eliminated to zero", {{1, 1}, {1, 1}}, 2},
    };
    EXPECT_EQ(PIVOT_EPS, 1.0E-16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dense A(2, 2, c.rows);
        std::vector<double> B = {1e-16, 1.0};
        int IP[2];
        double DET = 0.0;
        int IND = 0;
        LEQLUD(A.data(), 2, 2, B.data(), 2, 1, DET, IP, PIVOT_EPS, IND);
        // On failure IND is the number of the column whose pivot is too small. In the last case
        // elimination leaves 1 - 1 = 0 in column 2, hence 2.
        EXPECT_EQ(IND, c.IND);
        if (c.IND == 0) {
            // Multiplies the solution back into the original rows, because A now holds the factors
            // and the unknowns range from about 1e-16 to 1e16 over the cases.
            EXPECT_DOUBLE_EQ(B[0] * c.rows[0][0] + B[1] * c.rows[0][1], 1e-16);
            EXPECT_DOUBLE_EQ(B[0] * c.rows[1][0] + B[1] * c.rows[1][1], 1.0);
        }
    }
}

TEST(Leqlud, BadArgumentsTouchNothing) {
    struct Case {
        const char* name;
        int LDA, N, LDB, M;
        double EPS;
    };
    // One equation is refused like none at all, so the smallest system LEQLUD takes has order 2.
    // The last two cases have a leading dimension shorter than the order.
    const std::vector<Case> cases = {
        {"one equation", 3, 1, 3, 1, 1e-16},  {"no equation", 3, 0, 3, 1, 1e-16},
        {"zero threshold", 3, 3, 3, 1, 0.0},  {"negative threshold", 3, 3, 3, 1, -1e-16},
        {"negative M", 3, 3, 3, -1, 1e-16},   {"N beyond LDB", 3, 3, 2, 1, 1e-16},
        {"N beyond LDA", 2, 3, 3, 1, 1e-16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> A = {4, 1, 0, 1, 4, 1, 0, 1, 4}, B = {1, 2, 3};
        // Copies taken before the call prove that the arguments are checked before anything is
        // written to A or B.
        const auto A0 = A, B0 = B;
        int IP[3] = {0, 0, 0};
        double DET = 1.0;
        int IND = 0;
        LEQLUD(A.data(), c.LDA, c.N, B.data(), c.LDB, c.M, DET, IP, c.EPS, IND);
        EXPECT_EQ(IND, 30000);
        EXPECT_EQ(A, A0);
        EXPECT_EQ(B, B0);
    }
}

TEST(Leqlud, ReusesTheFactorsForAnotherRightHandSide) {
    // pivoting in the later columns as well
    const std::vector<std::vector<double>> rows = {{1, 2, 0, 3, 1},
                                                   {2, 4, 1, 0, 0},
                                                   {0, 5, 3, 1, 2},
                                                   {4, 1, 9, 2, 1},
                                                   {3, 0, 2, 8, 6}};
    Dense A(5, 5, rows);
    // Builds b from rows and not from A, whose contents are replaced by the factors in the first
    // call.
    auto rhs = [&](const std::vector<double>& x) {
        std::vector<double> b(5, 0.0);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) b[i] += rows[i][j] * x[j];
        return b;
    };
    const std::vector<double> x1 = {1, -2, 3, 0.5, -1}, x2 = {0.25, 4, -3, 2, 7};
    auto B = rhs(x1);
    int IP[5];
    double DET = 0.0;
    int IND = 0;
    LEQLUD(A.data(), 5, 5, B.data(), 5, 1, DET, IP, PIVOT_EPS, IND);
    ASSERT_EQ(IND, 0);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(B[i], x1[i], 1e-13) << i;

    const auto factors = A.a;
    const std::vector<int> pivots(IP, IP + 5);
    B = rhs(x2);
    // IND is both input and output: 0 asks for a factorization, 1 for a solution with the A and IP
    // of an earlier call. The first call left it at 0, so it has to be set again.
    IND = 1;  // solve with the factors of the first call
    LEQLUD(A.data(), 5, 5, B.data(), 5, 1, DET, IP, PIVOT_EPS, IND);
    EXPECT_EQ(IND, 0);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(B[i], x2[i], 1e-13) << i;
    // The second solution must only read the factors and pivots, so that they can serve for any
    // number of further right-hand sides.
    EXPECT_EQ(A.a, factors);
    EXPECT_EQ(std::vector<int>(IP, IP + 5), pivots);
}

// The mode CALMAT printed before calling the solver (-1 when none).
int printedInd(const std::string& out) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("Before LEQLUD IND= *([0-9]+)"))) return -1;
    return std::stoi(m[1]);
}

// Three equations: 1 and 3 free, 2 restrained; GK by position (free first).
// By equation the matrix is (2 -1 0), (-1 2 -1), (0 -1 2).
void threeEquations(ModelStore& S) {
    S.NFRE = 2;
    S.NRES = 1;
    S.NEQ = 3;
    S.LFRE(1) = 1;
    S.LFRE(2) = 3;
    S.LRES(1) = 2;
    // The free equations 1 and 3 take positions 1 and 2, the restrained equation 2 takes position
    // 3. The coupling -1 between equations 1 and 2 therefore lands in GK(1, 3).
    const int pos[3] = {1, 3, 2};  // position of equations 1, 2, 3
    const double K[3][3] = {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) S.GK(pos[i], pos[j]) = K[i][j];
}

TEST(Calmat, FirstPassLoadsAndReactionsThenCorrectionPassMovesReactionsOnly) {
    auto S = makeStore();
    Workspace WS;
    threeEquations(*S);
    S->RHS(1) = 1.0;
    S->RHS(2) = 99.0;  // a load on a restrained equation is not applied
    S->RHS(3) = 3.0;
    std::string out = console([&] { CALMAT(*S, WS, 0); });
    EXPECT_EQ(printedInd(out), 0);
    EXPECT_NE(out.find("After  LEQLUD"), std::string::npos);
    // Equations 1 and 3 do not couple with each other, and equation 2 does not move, so each is
    // its load over the diagonal: 1 / 2 and 3 / 2.
    EXPECT_DOUBLE_EQ(S->DUEQ(1), 0.5);
    EXPECT_EQ(S->DUEQ(2), 0.0);
    EXPECT_DOUBLE_EQ(S->DUEQ(3), 1.5);
    EXPECT_DOUBLE_EQ(S->FTOT(1), 1.0);
    EXPECT_DOUBLE_EQ(S->FTOT(2), -2.0);  // the reaction -0.5 - 1.5
    EXPECT_DOUBLE_EQ(S->FTOT(3), 3.0);

    S->RESID(1) = 0.2;
    S->RESID(2) = 5.0;
    S->RESID(3) = -0.4;
    // GK is not filled again: pass 1 solves with the factors kept from pass 0, now with RESID as
    // the right-hand side, giving 0.2 / 2 and -0.4 / 2.
    out = console([&] { CALMAT(*S, WS, 1); });
    EXPECT_EQ(printedInd(out), 1);
    EXPECT_DOUBLE_EQ(S->DUEQ(1), 0.1);
    EXPECT_EQ(S->DUEQ(2), 0.0);
    EXPECT_DOUBLE_EQ(S->DUEQ(3), -0.2);
    EXPECT_DOUBLE_EQ(S->FTOT(1), 1.0);
    // The reaction changes by the residual at the restrained equation, -2 - 5 = -7. The new
    // displacements do not enter it, and the totals of the free equations stay at the applied
    // loads.
    EXPECT_DOUBLE_EQ(S->FTOT(2), -7.0);
    EXPECT_DOUBLE_EQ(S->FTOT(3), 3.0);
}

TEST(CalmatDeath, SingleFreeEquationIsRefused) {
    auto S = makeStore();
    Workspace WS;
    S->NFRE = 1;
    S->NEQ = 1;
    S->LFRE(1) = 1;
    S->GK(1, 1) = 1.0;
    // A single free equation gives LEQLUD an order of 1, which it rejects with 30000; CALMAT must
    // end the run with that code in its message.
    EXPECT_STOPS_WITH("WRONG +30000", CALMAT(*S, WS, 0));
}

}  // namespace
}  // namespace ts::solve_test
