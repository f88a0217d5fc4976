// The code's crack width and minimum reinforcement terms, the joint law's
// envelope that the internal check holds the springs to, and the check
// itself, against numbers worked by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "results/crack.hpp"
#include "results/lift_checks.hpp"
#include "results/options.hpp"
#include "results/summary.hpp"

namespace {

using namespace ts::results;

TEST(CodeTerms, EffectiveHeightSpacingStrainAndThicknessFactor) {
    // h_c,ef = min(2.5 a, h/2): the strip of a 0.6 m wall with bars 50 mm in, and a thin slab's half
    EXPECT_DOUBLE_EQ(effectiveHeight(0.05, 0.6), 0.125);
    EXPECT_DOUBLE_EQ(effectiveHeight(0.05, 0.2), 0.1);
    // s_r,max = 3.4 x 0.04 + 0.425 x 0.8 x 0.02 / 0.01 = 0.136 + 0.68 = 0.816 m
    EXPECT_NEAR(crackSpacing(0.04, 0.02, 0.01), 0.816, 1e-12);
    EXPECT_TRUE(std::isnan(crackSpacing(0.04, 0.02, 0.0)));  // no bars: no spacing
    // eps_sm - eps_cm, E_s 200000, E_c 30000 (alpha_e 6.667), f_ct 2.0, rho 0.01:
    //   k_t f_ct (1 + alpha_e rho) / rho = 0.4 x 2.0 x 1.06667 / 0.01 = 85.333 MPa
    //   sigma_s 300: (300 - 85.333) / 200000 = 1.07333e-3 (above 0.6 x 300 / 200000 = 9e-4)
    //   sigma_s 150: 0.6 x 150 / 200000 = 4.5e-4 (above (150 - 85.333) / 200000 = 3.23e-4)
    struct Case {
        double sigma, expected;
    } cases[] = {{300.0, 1.0733333333e-3}, {150.0, 4.5e-4}, {0.0, 0.0}, {-40.0, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(strainDifference(c.sigma, 2.0, 30000.0, 200000.0, 0.01), c.expected, 1e-12) << c.sigma;
    // k: 1.0 up to 0.3 m, 0.65 from 0.8 m, straight between
    struct Thick {
        double h, k;
    } thick[] = {{0.15, 1.0}, {0.3, 1.0}, {0.55, 0.825}, {0.8, 0.65}, {2.0, 0.65}};
    for (const Thick& t : thick) EXPECT_NEAR(thicknessFactor(t.h), t.k, 1e-12) << t.h;
}

TEST(JointEnvelope, FollowsTheLawsLinesAndIsNilWhereClosed) {
    // k 1e6, R 2: yield opening 2e-6; R/4 at 3 x 2e-6, 0 at 15 x 2e-6
    struct Case {
        double delta, expected;
    } cases[] = {{-1e-6, 0.0}, {0.0, 0.0}, {1e-6, 1.0}, {2e-6, 2.0}, {4e-6, 1.25}, {6e-6, 0.5},
                 {18e-6, 0.25}, {30e-6, 0.0}, {1e-3, 0.0}};
    for (const Case& c : cases) EXPECT_NEAR(jointEnvelope(c.delta, 1e6, 2.0, 3.0, 15.0), c.expected, 1e-9) << c.delta;
    EXPECT_EQ(jointEnvelope(1e-6, 1e6, 0.0, 3.0, 15.0), 0.0);  // no strength, no tension
}

TEST(EnvelopeCheck, CountsEverySpringAboveItsEnvelopeAndKeepsTheFirst) {
    RunRecord r;
    r.lifts.resize(2);
    r.firstCracked.assign(4, 0);
    r.envelopeFault.where = 0;
    StepView v;
    v.step = 7;
    v.day = 9.5;
    v.liftStrength = {0.0, 2.0};
    v.joint.resize(3);
    for (int j = 0; j < 3; ++j) {
        v.joint[j].node = j + 1;
        v.joint[j].strength = 2.0;
        v.joint[j].envelope = 0.5;
        v.joint[j].index = std::nan("");
    }
    v.joint[0].stress = 0.5;        // on the envelope: rounding is no fault
    v.joint[1].stress = 14.1;       // a reopened crack carrying what it cannot
    v.joint[2].stress = 0.5001;  // past it by more than rounding
    recordStep(r, v, StepExtremes{});
    EXPECT_EQ(r.aboveEnvelope, 2);
    EXPECT_EQ(r.envelopeFault.where, 2);
    EXPECT_EQ(r.envelopeFault.step, 7);
    EXPECT_DOUBLE_EQ(r.envelopeFault.value, 14.1);
    EXPECT_DOUBLE_EQ(r.envelopeValue, 0.5);
}

TEST(ResultOptions, WidthLimitDiameterAndCoverArePositiveNumbers) {
    Options o;
    EXPECT_TRUE(takeOption("--crack-width-limit=0.2", o));
    EXPECT_TRUE(takeOption("--bar-diameter=0.016", o));
    EXPECT_TRUE(takeOption("--bar-cover=0.04", o));
    EXPECT_DOUBLE_EQ(o.widthLimit, 0.2);
    EXPECT_DOUBLE_EQ(o.barDiameter, 0.016);
    EXPECT_DOUBLE_EQ(o.barCover, 0.04);
    for (const char* bad : {"--crack-width-limit=0", "--bar-diameter=-1", "--bar-cover=", "--bar-cover=4cm"})
        EXPECT_FALSE(takeOption(bad, o)) << bad;
}

}  // namespace
