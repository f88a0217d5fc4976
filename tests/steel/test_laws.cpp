// Material laws of the bar family: bilinear steel, bond-slip envelope and
// its unloading rules, tension-softening joint spring.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "steel/laws.hpp"

namespace ts {
namespace {

// ------------------------------------------------------------------ STLAW
// E = 200000, fy = 400: eps_y = 0.002, Eh = 2000.
constexpr double E = 200000.0, FY = 400.0;

TEST(Stlaw, EnvelopeWhenLeavingTheReachedRange) {
    struct Case {
        double eps, sig;
    };
    // Zero history: every strain is outside the reached range.
    for (const Case& c : {Case{0.001, 200.0}, Case{-0.001, -200.0}, Case{0.002, 400.0},
                          Case{-0.002, -400.0}, Case{0.004, 404.0}, Case{-0.004, -404.0},
                          Case{0.0, 0.0}}) {
        EXPECT_NEAR(STLAW(E, FY, c.eps, 0, 0, 0, 0), c.sig, 1e-9) << c.eps;
    }
    // Beyond the extremes of earlier steps the last state is ignored.
    EXPECT_NEAR(STLAW(E, FY, 0.005, 0.001, -196.0, -0.001, 0.004), 406.0, 1e-9);
    EXPECT_NEAR(STLAW(E, FY, -0.003, 0.001, 300.0, -0.001, 0.004), -402.0, 1e-9);
}

TEST(Stlaw, NeverYieldedStaysElasticInsideTheRange) {
    EXPECT_NEAR(STLAW(E, FY, 0.0005, 0.001, 123.0, -0.0015, 0.0019), 100.0, 1e-9);
}

TEST(Stlaw, UnloadingAfterTensileYieldFollowsSlopeEThenTheCompressionBranch) {
    // Last state on the tension branch at 0.004 (404); compressive yield
    // reached earlier at -0.01, so the whole path lies inside the range.
    const double eL = 0.004, sL = 404.0, eMin = -0.01, eMax = 0.004;
    struct Case {
        double eps, sig;
    };
    for (const Case& c : {Case{0.003, 204.0},       // elastic
                          Case{0.001, -196.0},      // elastic, below zero
                          Case{0.0001, -376.0},     // still above sigma_dn = -395.8
                          Case{0.0, -396.0},        // meets sigma_dn exactly
                          Case{-0.0005, -397.0},    // on sigma_dn
                          Case{-0.005, -406.0}}) {  // on sigma_dn
        EXPECT_NEAR(STLAW(E, FY, c.eps, eL, sL, eMin, eMax), c.sig, 1e-9) << c.eps;
    }
    // Reloading from a point on the unloading line back towards eMax.
    EXPECT_NEAR(STLAW(E, FY, 0.0035, 0.001, -196.0, eMin, eMax), 304.0, 1e-9);
    // A trial above the tension branch is cut to it.
    EXPECT_NEAR(STLAW(E, FY, 0.0035, 0.001, 300.0, eMin, eMax), 403.0, 1e-9);
}

TEST(Stlaw, DegenerateModulusOrStrengthStaysFinite) {
    // E = 0: no stress at all.  fy = 0: both lines are Eh * eps.
    EXPECT_EQ(STLAW(0.0, FY, 0.01, 0, 0, 0, 0), 0.0);
    EXPECT_EQ(STLAW(0.0, 0.0, 0.01, 0.005, 1.0, -0.01, 0.02), 0.0);
    EXPECT_NEAR(STLAW(E, 0.0, 0.001, 0, 0, 0, 0), 2.0, 1e-12);
    EXPECT_NEAR(STLAW(E, 0.0, -0.001, 0, 0, 0, 0), -2.0, 1e-12);
    EXPECT_NEAR(STLAW(E, 0.0, 0.001, 0.002, 4.0, -0.003, 0.003), 2.0, 1e-12);
}

// ------------------------------------------------------------------ bond
// s1 = 1, alpha = 0.4, taumax = 10, s2 = 2, s3 = 5, tau_f = 1.5.
BondParams bond() {
    BondParams p;
    p.s1 = 1.0;
    p.alpha = 0.4;
    p.taumax = 10.0;
    p.r2 = 2.0;
    p.r3 = 5.0;
    return p;
}
const double K0 = 10.0 / std::pow(6.0, 0.4) / (1.0 / 6.0);

TEST(Boenv, BranchesAndMirror) {
    const BondParams p = bond();
    EXPECT_NEAR(bondK0(p), K0, 1e-12);
    struct Case {
        double s, tau;
    };
    for (const Case& c : {Case{0.0, 0.0}, Case{0.1, K0 * 0.1},
                          Case{1.0 / 6.0, 10.0 / std::pow(6.0, 0.4)},
                          Case{0.5, 10.0 * std::pow(0.5, 0.4)}, Case{1.0, 10.0}, Case{1.5, 10.0},
                          Case{2.0, 10.0}, Case{3.5, 5.75}, Case{5.0, 1.5}, Case{6.0, 1.5},
                          Case{100.0, 1.5}}) {
        EXPECT_NEAR(BOENV(p, c.s), c.tau, 1e-12) << c.s;
        EXPECT_NEAR(BOENV(p, -c.s), -c.tau, 1e-12) << -c.s;
    }
}

TEST(Boenv, ContinuousAtEveryBreakPoint) {
    const BondParams p = bond();
    const double h = 1e-9;
    for (double b : {1.0 / 6.0, 1.0, 2.0, 5.0}) {
        for (double sgn : {1.0, -1.0}) {
            const double s = sgn * b;
            EXPECT_NEAR(BOENV(p, s - h), BOENV(p, s), 1e-6) << s;
            EXPECT_NEAR(BOENV(p, s + h), BOENV(p, s), 1e-6) << s;
        }
    }
}

TEST(Bolaw, OutsideTheRangeFollowsTheEnvelope) {
    const BondParams p = bond();
    for (double s : {-3.0, -1.0, 1.2, 4.0}) {
        EXPECT_EQ(BOLAW(p, s, 0.5, 2.0, -1.0, -10.0, 1.2, 10.0), BOENV(p, s)) << s;
    }
}

TEST(Bolaw, ReloadingOnTheLineToTheExtremePoint) {
    const BondParams p = bond();
    // (0.5, 2) -> (1.5, 10): slope 8.
    EXPECT_NEAR(BOLAW(p, 1.0, 0.5, 2.0, -1.5, -10.0, 1.5, 10.0), 6.0, 1e-12);
    EXPECT_NEAR(BOLAW(p, -1.0, -0.5, -2.0, -1.5, -10.0, 1.5, 10.0), -6.0, 1e-12);
    // From the origin both side conditions hold: the line wins.
    EXPECT_NEAR(BOLAW(p, -0.5, 0.0, 0.0, -1.0, -10.0, 1.0, 10.0), -5.0, 1e-12);
    EXPECT_NEAR(BOLAW(p, 0.25, 0.0, 0.0, -1.0, -10.0, 1.0, 10.0), 2.5, 1e-12);
    EXPECT_EQ(BOLAW(p, 0.5, 0.5, 3.0, -1.0, -10.0, 1.0, 10.0), 3.0);  // no change
}

TEST(Bolaw, UnloadingStopsAtZero) {
    const BondParams p = bond();
    const double sMin = -1.0, tMin = -10.0, sMax = 1.2, tMax = 10.0;
    EXPECT_NEAR(BOLAW(p, 0.9, 1.0, 10.0, sMin, tMin, sMax, tMax), 10.0 - 0.1 * K0, 1e-12);
    for (double s : {0.5, 0.0, -0.5, -0.99}) {
        EXPECT_EQ(BOLAW(p, s, 1.0, 10.0, sMin, tMin, sMax, tMax), 0.0) << s;
    }
    EXPECT_LT(BOLAW(p, -1.01, 1.0, 10.0, sMin, tMin, sMax, tMax), -9.0);  // envelope again
    // Mirror: from the negative side, up to zero and no further.
    EXPECT_NEAR(BOLAW(p, -0.9, -1.0, -10.0, -1.2, -10.0, 1.0, 10.0), -10.0 + 0.1 * K0, 1e-12);
    EXPECT_EQ(BOLAW(p, 0.5, -1.0, -10.0, -1.2, -10.0, 1.0, 10.0), 0.0);
}

// Slip and stress of opposite signs: the stress sign picks the rule.
TEST(Bolaw, OppositeSignLastStateChoices) {
    const BondParams p = bond();
    const double sMin = -1.0, tMin = -10.0, sMax = 1.0, tMax = 10.0;
    // s_last < 0 < tau_last: unload with K0B down to zero, or reload to (sMax, tMax).
    EXPECT_NEAR(BOLAW(p, -0.25, -0.2, 3.0, sMin, tMin, sMax, tMax), 3.0 - 0.05 * K0, 1e-12);
    EXPECT_EQ(BOLAW(p, -0.9, -0.2, 3.0, sMin, tMin, sMax, tMax), 0.0);
    EXPECT_NEAR(BOLAW(p, 0.4, -0.2, 3.0, sMin, tMin, sMax, tMax), 6.5, 1e-12);
    // tau_last < 0 < s_last: the mirror.
    EXPECT_NEAR(BOLAW(p, 0.25, 0.2, -3.0, sMin, tMin, sMax, tMax), -3.0 + 0.05 * K0, 1e-12);
    EXPECT_EQ(BOLAW(p, 0.9, 0.2, -3.0, sMin, tMin, sMax, tMax), 0.0);
    EXPECT_NEAR(BOLAW(p, -0.4, 0.2, -3.0, sMin, tMin, sMax, tMax), -6.5, 1e-12);
}

TEST(Bolaw, DegenerateDataStaysFinite) {
    BondParams p = bond();
    p.r3 = p.r2;  // s3 = s2: the descending branch has no length
    EXPECT_EQ(BOENV(p, 1.999), 10.0);
    EXPECT_EQ(BOENV(p, 2.0), 1.5);
    EXPECT_EQ(BOENV(p, -2.0), -1.5);

    p = bond();
    p.s1 = 0.0;  // every break point at zero slip: only the residual branch
    EXPECT_EQ(bondK0(p), 0.0);
    EXPECT_EQ(BOENV(p, 0.0), 0.0);
    EXPECT_EQ(BOENV(p, 0.3), 1.5);
    EXPECT_EQ(BOENV(p, -0.3), -1.5);
    EXPECT_EQ(BOLAW(p, 0.5, 1.0, 1.5, -1.0, -1.5, 2.0, 1.5), 0.0);  // unloads at once
    EXPECT_EQ(BOLAW(p, -0.5, -1.0, -1.5, -2.0, -1.5, 1.0, 1.5), 0.0);
    EXPECT_TRUE(std::isfinite(BOLAW(p, 1.5, 1.0, 1.5, -1.0, -1.5, 2.0, 1.5)));
}

// ------------------------------------------------------------------ NPLAW
// k = 100, R = 2: delta_y = 0.02, delta1 = 0.06, delta2 = 0.1, Rr = 0.5.
constexpr double K = 100.0, RS = 2.0, C1 = 3.0, C2 = 5.0;

TEST(Nplaw, EnvelopePointsAndYieldFlag) {
    struct Case {
        double d, sig;
        int yielded;
    };
    for (const Case& c : {Case{-0.5, -50.0, 0}, Case{0.01, 1.0, 0}, Case{0.02, 2.0, 1},
                          Case{0.04, 1.25, 1}, Case{0.06, 0.5, 1}, Case{0.08, 0.25, 1},
                          Case{0.1, 0.0, 1}, Case{0.5, 0.0, 1}}) {
        PairHistory h;
        EXPECT_NEAR(NPLAW(c.d, K, RS, C1, C2, h), c.sig, 1e-12) << c.d;
        EXPECT_EQ(h.yielded, c.yielded) << c.d;
        EXPECT_EQ(h.frozen, c.yielded ? RS : 0.0) << c.d;
    }
}

TEST(Nplaw, HistoryUpdatedAfterEveryEvaluation) {
    PairHistory h;
    NPLAW(0.04, K, RS, C1, C2, h);
    EXPECT_EQ(h.dMax, 0.04);
    EXPECT_EQ(h.dMin, 0.0);
    EXPECT_EQ(h.dLast, 0.04);
    EXPECT_NEAR(h.sLast, 1.25, 1e-12);

    // Secant through the origin and the last point.
    EXPECT_NEAR(NPLAW(0.02, K, RS, C1, C2, h), 0.625, 1e-12);
    EXPECT_EQ(h.dMax, 0.04);
    EXPECT_EQ(h.dLast, 0.02);
    EXPECT_NEAR(h.sLast, 0.625, 1e-12);

    // Closing below the smallest delta: linear envelope, new minimum.
    EXPECT_NEAR(NPLAW(-0.01, K, RS, C1, C2, h), -1.0, 1e-12);
    EXPECT_EQ(h.dMin, -0.01);
    EXPECT_EQ(h.dMax, 0.04);

    // Back inside, reopening from the closed point (-0.01, -1): the secant
    // to the envelope at the largest opening, 0.01 * 1.25 / 0.04.
    EXPECT_NEAR(NPLAW(0.01, K, RS, C1, C2, h), 0.3125, 1e-12);
    // Opening past the old maximum: the envelope again; the flag and the
    // frozen strength are not touched by a later, different R.
    // (R = 5: delta_y = 0.05, delta1 = 0.15, Rr = 1.25.)
    EXPECT_NEAR(NPLAW(0.08, K, 5.0, C1, C2, h), 3.875, 1e-12);
    EXPECT_EQ(h.dMax, 0.08);
    EXPECT_EQ(h.frozen, RS);
    EXPECT_EQ(h.yielded, 1);
}

TEST(Nplaw, BelowYieldOpeningStaysLinearInsideTheRange) {
    PairHistory h;
    NPLAW(0.015, K, RS, C1, C2, h);
    EXPECT_NEAR(NPLAW(0.005, K, RS, C1, C2, h), 0.5, 1e-12);
    EXPECT_NEAR(NPLAW(0.012, K, RS, C1, C2, h), 1.2, 1e-12);
    EXPECT_EQ(h.yielded, 0);
    EXPECT_EQ(h.dMax, 0.015);
}

TEST(Nplaw, NoLimitIsLinear) {
    PairHistory h;
    for (double d : {0.3, -0.2, 1.0, 0.5}) EXPECT_NEAR(NPLAW(d, K, 1.0E20, C1, C2, h), K * d, 1e-9);
    EXPECT_EQ(h.yielded, 0);
}

TEST(Nplaw, OpenCaseChoicesAreFinite) {
    // dLast = 0 after yielding: closing is linear, opening reopens along
    // the secant to the envelope at dMax (0.875 at 0.05).
    PairHistory h;
    h.dMin = -0.01;
    h.dMax = 0.05;
    h.dLast = 0.0;
    h.sLast = 0.3;
    h.yielded = 1;
    h.frozen = RS;
    PairHistory h2 = h;
    EXPECT_NEAR(NPLAW(0.01, K, RS, C1, C2, h), 0.01 * 0.875 / 0.05, 1e-12);
    EXPECT_NEAR(NPLAW(-0.005, K, RS, C1, C2, h2), -0.5, 1e-12);

    // k <= 0: linear, never yields.
    for (double k : {0.0, -1.0}) {
        PairHistory g;
        EXPECT_EQ(NPLAW(0.5, k, RS, C1, C2, g), k * 0.5);
        EXPECT_EQ(g.yielded, 0);
    }

    // R = 0: zero for every delta >= 0, k*delta when closing, also on the
    // paths that would otherwise run along a secant.
    PairHistory z;
    EXPECT_EQ(NPLAW(0.01, K, 0.0, C1, C2, z), 0.0);
    EXPECT_EQ(z.yielded, 1);
    EXPECT_NEAR(NPLAW(-0.02, K, 0.0, C1, C2, z), -2.0, 1e-12);
    EXPECT_EQ(NPLAW(0.005, K, 0.0, C1, C2, z), 0.0);
    EXPECT_NEAR(NPLAW(-0.01, K, 0.0, C1, C2, z), -1.0, 1e-12);

    // delta1 = delta_y: straight to the second branch; delta1 = delta2: to zero.
    PairHistory a, b, c;
    EXPECT_NEAR(NPLAW(0.02, K, RS, 1.0, C2, a), 0.5, 1e-12);
    EXPECT_EQ(NPLAW(0.06, K, RS, C1, C1, b), 0.0);
    EXPECT_NEAR(NPLAW(0.04, K, RS, C1, C1, c), 1.25, 1e-12);
}

// A crack that closes and reopens.  Opened to 0.07 on the second branch
// (envelope 0.375), closed past zero: every reopening inside the reached
// range lies on the secant to (0.07, 0.375), never above 0.375, and
// continues along it; past 0.07 the envelope takes over again.
TEST(Nplaw, ReopeningFollowsTheSecantToTheEnvelopeAtTheLargestOpening) {
    const double dMax = 0.07, sMax = 0.375, slope = sMax / dMax;
    struct Case {
        const char* path;
        std::vector<double> closing;  // evaluations after the opening to dMax
    };
    for (const Case& c : {Case{"closed below the least opening", {-0.01}},
                          Case{"closed, then less closed", {-0.01, -0.005}},
                          Case{"closed along the secant through zero", {0.03, -0.01}},
                          Case{"at exactly zero", {0.0}},
                          Case{"zero after a closing", {-0.02, 0.0}}}) {
        for (double reopen : {1e-6, 0.02, 0.05, 0.0699}) {
            PairHistory h;
            NPLAW(dMax, K, RS, C1, C2, h);
            for (double d : c.closing) NPLAW(d, K, RS, C1, C2, h);
            const double s = NPLAW(reopen, K, RS, C1, C2, h);
            EXPECT_NEAR(s, reopen * slope, 1e-12) << c.path << ", reopened to " << reopen;
            EXPECT_LE(s, sMax) << c.path;
            // the matrix of the secant iteration takes the same slope
            EXPECT_NEAR(jointSecant(reopen, s, K, h.yielded, h.dMax), slope, 1e-9) << c.path;
        }
    }

    // Along the secant from there on, unloading and reloading; the envelope
    // beyond dMax; and the strength frozen at yield, whatever R says later.
    PairHistory h;
    NPLAW(dMax, K, RS, C1, C2, h);
    NPLAW(-0.01, K, RS, C1, C2, h);
    EXPECT_NEAR(NPLAW(0.035, K, 5.0, C1, C2, h), 0.035 * slope, 1e-12);
    EXPECT_NEAR(NPLAW(0.01, K, RS, C1, C2, h), 0.01 * slope, 1e-12);
    EXPECT_NEAR(NPLAW(0.06, K, RS, C1, C2, h), 0.06 * slope, 1e-12);
    EXPECT_NEAR(NPLAW(0.08, K, RS, C1, C2, h), 0.25, 1e-12);
    // wide open: reopening carries nothing
    NPLAW(0.2, K, RS, C1, C2, h);
    NPLAW(-0.03, K, RS, C1, C2, h);
    EXPECT_EQ(NPLAW(0.1, K, RS, C1, C2, h), 0.0);
    // on the first branch: the envelope there, 1.25 at 0.04
    PairHistory f;
    NPLAW(0.04, K, RS, C1, C2, f);
    NPLAW(-0.004, K, RS, C1, C2, f);
    EXPECT_NEAR(NPLAW(0.02, K, RS, C1, C2, f), 0.625, 1e-12);
}

// The law as it was before reopening was mended: inside the reached range,
// the line through the origin and the last point, the last stress held
// from dLast = 0.
double lawBeforeTheMend(double delta, double k, double R, double PCD1, double PCD2, PairHistory& h) {
    double sig = 0.0;
    const double dy = R / k, d1 = PCD1 * dy, d2 = PCD2 * dy, Rr = 0.25 * R;
    if (delta >= h.dMax || delta <= h.dMin) {
        if (delta < 0.0 || delta < dy) {
            sig = k * delta;
        } else {
            if (h.yielded == 0) {
                h.frozen = R;
                h.yielded = 1;
            }
            if (delta < d1) sig = R + (delta - dy) * (R - Rr) / (dy - d1);
            else if (delta < d2) sig = Rr + (delta - d1) * Rr / (d1 - d2);
        }
    } else if (h.dMax <= dy) {
        sig = k * delta;
    } else if (h.dLast != 0.0) {
        sig = h.sLast + (delta - h.dLast) * h.sLast / h.dLast;
    } else {
        sig = delta < 0.0 ? k * delta : h.sLast;
    }
    if (R <= 0.0) sig = delta < 0.0 ? k * delta : 0.0;
    if (delta < h.dMin) h.dMin = delta;
    else if (delta > h.dMax) h.dMax = delta;
    h.dLast = delta;
    h.sLast = sig;
    return sig;
}

// Paths that never reopen from a closed point give the numbers of the law
// before the mend to the bit: the loading and unloading of an open crack,
// closing after it (the mend acts only on the way back), springs that never
// yield, closed before they crack, or whose strength grows before they do.
TEST(Nplaw, PathsThatDoNotReopenAClosedCrackAreUnchanged) {
    struct Step {
        double d, R;
    };
    const std::vector<std::vector<Step>> paths = {
        {{0.03, RS}, {0.0211, RS}, {0.0713, RS}, {0.05, RS}, {0.0333, RS}, {0.066, RS}, {0.09, RS}, {0.017, RS}},
        {{0.045, RS}, {0.012, RS}, {-0.01, RS}, {-0.02, RS}, {-0.004, RS}},
        {{-0.03, RS}, {-0.01, RS}, {0.015, RS}, {0.004, RS}, {-0.012, RS}, {0.019, RS}},
        {{-0.03, RS}, {0.005, 1.0}, {0.008, 1.5}, {0.004, 1.5}, {0.05, 2.5}, {0.031, 3.0}, {0.0123, 3.0}, {0.07, RS}},
        {{0.013, RS}, {0.0007, RS}, {0.05, 0.5}, {0.0371, 0.5}, {0.2, 0.5}, {0.11, 0.5}},
        {{0.002, 0.0}, {0.001, 0.0}, {-0.004, 0.0}}};
    for (std::size_t p = 0; p < paths.size(); ++p) {
        PairHistory now, before;
        for (const Step& s : paths[p]) {
            const double frozen = now.yielded == 0 ? s.R : now.frozen;
            EXPECT_EQ(NPLAW(s.d, K, frozen, C1, C2, now), lawBeforeTheMend(s.d, K, frozen, C1, C2, before))
                << "path " << p << " at " << s.d;
        }
        EXPECT_EQ(now.dMin, before.dMin);
        EXPECT_EQ(now.dMax, before.dMax);
        EXPECT_EQ(now.frozen, before.frozen);
    }
}

// ---------------------------------------------------------- secant moduli
// The stiffness the secant iteration uses at a state of each law, checked
// against the law itself at the same state.
TEST(Secant, JointSpringFollowsItsLawBetweenFloorAndInitialStiffness) {
    // opening 0.07 on the second branch, reached once: its stress 0.375
    PairHistory h;
    const double s = NPLAW(0.07, K, RS, C1, C2, h);
    // on the envelope itself (opening to its largest opening): the floor
    EXPECT_EQ(jointSecant(0.07, s, K, h.yielded, h.dMax), SECANT_FLOOR * K);
    // pulled back inside the reached range: the slope back to the origin
    PairHistory back = h;
    const double sb = NPLAW(0.05, K, RS, C1, C2, back);
    EXPECT_NEAR(jointSecant(0.05, sb, K, back.yielded, back.dMax), s / 0.07, 1e-12);
    // elastic, closed, without stiffness, at zero opening
    EXPECT_EQ(jointSecant(0.01, 1.0, K, 0, 0.01), K);
    EXPECT_EQ(jointSecant(-0.5, -50.0, K, 1, 0.07), K);
    EXPECT_EQ(jointSecant(0.3, 0.0, 0.0, 0, 0.0), 0.0);
    EXPECT_EQ(jointSecant(0.0, 0.0, K, 1, 0.07), K);
    // open without stress inside the reached range: the floor, never zero
    EXPECT_EQ(jointSecant(0.05, 0.0, K, 1, 0.2), SECANT_FLOOR * K);
}

TEST(Secant, BarAndBondTakeTheSlopeToTheirStateWithinTheirBounds) {
    const double E = 200000.0, fy = 400.0;
    EXPECT_EQ(barSecant(E, fy, 0.001, 200.0), E);  // elastic
    const double eps = 0.01, sig = STLAW(E, fy, eps, 0.0, 0.0, 0.0, 0.0);
    EXPECT_NEAR(barSecant(E, fy, eps, sig), sig / eps, 1e-9);  // on the hardening line
    EXPECT_GT(barSecant(E, fy, eps, sig), E / 100.0);
    EXPECT_EQ(barSecant(E, fy, 1.0, fy), E / 100.0);       // never below the hardening modulus
    EXPECT_EQ(barSecant(E, fy, 1.0e-4, fy), E);            // nor above E
    EXPECT_EQ(barSecant(0.0, fy, eps, 0.0), 0.0);

    const BondParams p{1.0, 0.4, 10.0, 1.0, 1.67};
    EXPECT_EQ(bondSecant(p, 0.1, bondK0(p) * 0.1), bondK0(p));  // below s1/6
    EXPECT_NEAR(bondSecant(p, 0.5, BOENV(p, 0.5)), BOENV(p, 0.5) / 0.5, 1e-12);
    EXPECT_NEAR(bondSecant(p, -0.5, BOENV(p, -0.5)), BOENV(p, 0.5) / 0.5, 1e-12);
    EXPECT_EQ(bondSecant(p, 0.5, -1.0), SECANT_FLOOR * bondK0(p));  // a slope against the slip
}

}  // namespace
}  // namespace ts
