// Node-pair springs of the joint: stiffness, spring stresses, forces and the
// history the law keeps per pair and component.
#include <gtest/gtest.h>

#include <memory>

#include "model/store.hpp"
#include "steel/node_pairs.hpp"

namespace ts {
namespace {

// Two pairs: (1, 3) and (2, 4); area 0.5 and 0.25, normal stiffness 1000
// per area, 1 across; no strength limit.
struct Pairs {
    std::unique_ptr<ModelStore> S = makeStore();
    ModelStore& s = *S;
    Pairs() {
        for (int k = 1; k <= MXDOF; ++k) s.IPOS(k) = k;
        s.NPAIR = 2;
        s.PCD1 = 2.0;
        s.PCD2 = 4.0;
        const double area[2] = {0.5, 0.25};
        for (int j = 1; j <= 2; ++j) {
            s.NPR(1, j) = j;
            s.NPR(2, j) = j + 2;
            for (int c = 1; c <= 3; ++c) {
                s.PSA(c, j) = area[j - 1];
                s.PKA(c, j) = c == 1 ? 1000.0 : 1.0;
                s.PSTR(c, j) = 1.0e20;
            }
        }
    }
};

TEST(Npmat, AddsKTimesAreaBetweenTheTwoNodesPerComponent) {
    Pairs m;
    NPMAT(m.s);
    // dof of node n, component c
    auto dof = [](int n, int c) { return 3 * n - 3 + c; };
    for (int i = 1; i <= 12; ++i) {
        for (int j = 1; j <= 12; ++j) {
            double expected = 0.0;
            const int ni = (i + 2) / 3, nj = (j + 2) / 3, ci = i - dof(ni, 1) + 1,
                      cj = j - dof(nj, 1) + 1;
            const int pi = (ni - 1) % 2 + 1, pj = (nj - 1) % 2 + 1;  // pair of each node
            if (ci == cj && pi == pj) {
                const double k = m.s.PKA(ci, pi) * m.s.PSA(ci, pi);
                expected = ni == nj ? k : -k;
            }
            EXPECT_EQ(m.s.GK(i, j), expected) << i << "," << j;
        }
    }
}

TEST(Npintf, LinearSpringsPullTheTwoNodesTogetherAndKeepTheirHistory) {
    Pairs m;
    ModelStore& S = m.s;
    const double uA[3] = {2e-4, -1e-3, 3e-3}, uB[3] = {-1e-4, 1e-3, 1e-3};
    for (int c = 1; c <= 3; ++c) {
        S.UDOF(3 + c) = uA[c - 1];  // pair 2: node 2 against node 4
        S.UDOF(9 + c) = uB[c - 1];
    }
    for (int k = 1; k <= 12; ++k) S.FIDOF(k) = 0.25;  // forces add to what is there
    NPINTF(S);
    for (int c = 1; c <= 3; ++c) {
        const double d = uA[c - 1] - uB[c - 1], sig = S.PKA(c, 2) * d, f = sig * 0.25;
        EXPECT_NEAR(S.PSIG(2, c), sig, 1e-12) << c;
        EXPECT_NEAR(S.FIDOF(3 + c), 0.25 + f, 1e-12) << c;
        EXPECT_NEAR(S.FIDOF(9 + c), 0.25 - f, 1e-12) << c;
        EXPECT_EQ(S.PSIG(1, c), 0.0) << c;  // pair 1 did not move
        EXPECT_EQ(S.PHIS(2, c).dLast, d) << c;
        EXPECT_NEAR(S.PHIS(2, c).sLast, sig, 1e-12) << c;
        EXPECT_EQ(S.PHIS(2, c).dMax, d > 0 ? d : 0.0) << c;
        EXPECT_EQ(S.PHIS(2, c).dMin, d < 0 ? d : 0.0) << c;
        EXPECT_EQ(S.PHIS(2, c).yielded, 0) << c;
    }
    // The history moves with every call, not only at the end of a step.
    for (int c = 1; c <= 3; ++c) S.UDOF(9 + c) = uA[c - 1];  // closed again
    NPINTF(S);
    for (int c = 1; c <= 3; ++c) {
        const double d = uA[c - 1] - uB[c - 1];
        EXPECT_EQ(S.PHIS(2, c).dLast, 0.0) << c;
        EXPECT_EQ(S.PSIG(2, c), 0.0) << c;
        EXPECT_EQ(S.PHIS(2, c).dMax, d > 0 ? d : 0.0) << c;
        EXPECT_EQ(S.PHIS(2, c).dMin, d < 0 ? d : 0.0) << c;
    }
}

TEST(Npintf, StrengthIsFrozenWhenTheSpringYields) {
    // k = 1000, R = 2: yield opening 0.002, break points 0.004 and 0.008.
    Pairs m;
    ModelStore& S = m.s;
    S.PSTR(1, 1) = 2.0;
    S.UDOF(1) = 0.003;
    NPINTF(S);
    EXPECT_EQ(S.PHIS(1, 1).yielded, 1);
    EXPECT_EQ(S.PHIS(1, 1).frozen, 2.0);
    EXPECT_NEAR(S.PSIG(1, 1), 2.0 - 0.001 * 1.5 / 0.002, 1e-12);  // 1.25
    // A later strength (as the next step's model may set) no longer counts:
    // with R = 100 the spring would still be elastic at 0.005 (stress 5).
    S.PSTR(1, 1) = 100.0;
    S.UDOF(1) = 0.005;
    NPINTF(S);
    EXPECT_NEAR(S.PSIG(1, 1), 0.5 - 0.001 * 0.5 / 0.004, 1e-12);  // 0.375
    EXPECT_EQ(S.PHIS(1, 1).frozen, 2.0);
    EXPECT_NEAR(S.FIDOF(1), 0.375 * 0.5 + 1.25 * 0.5, 1e-12);  // both calls added
}

}  // namespace
}  // namespace ts
