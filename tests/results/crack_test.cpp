// The cracking measures of one point and the encoding of the pictures'
// binary data, against closed forms and published values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "results/crack.hpp"
#include "results/options.hpp"
#include "results/vtk_files.hpp"

namespace {

using namespace ts::results;

TEST(CrackIndex, StrengthOverTensileStressAndNoneOtherwise) {
    EXPECT_DOUBLE_EQ(crackIndex(2.5, 2.0), 1.25);
    EXPECT_DOUBLE_EQ(crackIndex(1.0, 4.0), 0.25);
    EXPECT_TRUE(std::isnan(crackIndex(2.5, 0.0)));
    EXPECT_TRUE(std::isnan(crackIndex(2.5, -1.0)));
    EXPECT_TRUE(std::isnan(crackIndex(2.5, std::nan(""))));
}

TEST(CrackProbability, MatchesThePublishedCurveAndItsParameters) {
    // P(1.0) ~ 0.50, P(1.4) ~ 0.15, P(1.85) ~ 0.05 with a = 0.92, b = 4.29
    const Options o;
    EXPECT_NEAR(crackProbability(1.0, o.probA, o.probB), 0.50, 0.01);
    EXPECT_NEAR(crackProbability(1.4, o.probA, o.probB), 0.15, 0.01);
    EXPECT_NEAR(crackProbability(1.85, o.probA, o.probB), 0.05, 0.01);
    // at I = a the exponent is 1 whatever b is
    EXPECT_NEAR(crackProbability(0.8, 0.8, 7.0), 1.0 - std::exp(-1.0), 1e-15);
    EXPECT_DOUBLE_EQ(crackProbability(0.0, o.probA, o.probB), 1.0);
    EXPECT_TRUE(std::isnan(crackProbability(std::nan(""), o.probA, o.probB)));
}

TEST(SpringState, FollowsTheYieldFlagAndTheStress) {
    EXPECT_EQ(springState(0, 1.5), SpringState::Elastic);
    EXPECT_EQ(springState(0, 0.0), SpringState::Elastic);
    EXPECT_EQ(springState(1, 0.3), SpringState::Softening);
    EXPECT_EQ(springState(1, 0.0), SpringState::Open);
    EXPECT_STREQ(stateName(SpringState::Open), "open");
    // the opening beyond the elastic part, delta - sigma/k; none while elastic
    EXPECT_DOUBLE_EQ(crackOpening(SpringState::Softening, 3e-6, 1.0, 1e6), 2e-6);
    EXPECT_DOUBLE_EQ(crackOpening(SpringState::Open, 5e-5, 0.0, 1e6), 5e-5);
    EXPECT_EQ(crackOpening(SpringState::Elastic, 1.0000001e-6, 1.0, 1e6), 0.0);
}

TEST(LargestPrincipal, OfARotatedTensorWithKnownPrincipalValues) {
    // diag(3, -1, 0.5) rotated by 30 degrees about z: the largest is 3 along (cos, sin, 0)
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const double a = 3.0, b = -1.0;
    const std::array<double, 6> sig{a * c * c + b * s * s, a * s * s + b * c * c, 0.5, (a - b) * c * s, 0.0, 0.0};
    const Principal p = largestPrincipal(sig);
    EXPECT_NEAR(p.value, 3.0, 1e-12);
    EXPECT_NEAR(std::fabs(p.direction[0]), c, 1e-9);
    EXPECT_NEAR(std::fabs(p.direction[1]), s, 1e-9);
    EXPECT_NEAR(p.direction[2], 0.0, 1e-9);
    // uniaxial tension along the third axis, as in a member held at its ends
    const Principal u = largestPrincipal({0, 0, 2.4, 0, 0, 0});
    EXPECT_NEAR(u.value, 2.4, 1e-12);
    EXPECT_NEAR(std::fabs(u.direction[2]), 1.0, 1e-12);
}

TEST(Base64, EncodesTheTestVectorsOfRfc4648) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(base64(reinterpret_cast<const unsigned char*>(in.data()), in.size()), out) << in;
}

TEST(Options, TakesItsOwnArgumentsAndRejectsMalformedOnes) {
    Options o;
    EXPECT_TRUE(takeOption("--no-extras", o));
    EXPECT_FALSE(o.extras);
    EXPECT_TRUE(takeOption("--crack-probability=1.1,3.5", o));
    EXPECT_DOUBLE_EQ(o.probA, 1.1);
    EXPECT_DOUBLE_EQ(o.probB, 3.5);
    for (const char* bad : {"--dense", "--crack-probability=1.1", "--crack-probability=0,3", "--crack-probability=a,b",
                            "--crack-probability=1,-2", "--crack-probability=1,2x", "--no-extra"}) {
        Options p;
        EXPECT_FALSE(takeOption(bad, p)) << bad;
        EXPECT_DOUBLE_EQ(p.probA, 0.92) << bad;
    }
}

}  // namespace
