// The estimates behind the convention warnings: the joint face and the
// propping effect of the lateral joint springs against closed forms, and the
// strength rule that decides when a lift's springs can freeze too low.
#include "input/conventions.hpp"

#include <string>
#include <vector>

#include "input_support.hpp"

namespace ts::test {
namespace {

// sq9: a 200 x 200 section of four 100 x 100 elements, node 1 at the lower
// left corner, member length 1000, modulus 30000.
TEST(JointFace, OfASquareFromItsCornerNode) {
    auto S = loadFixture("sq9");
    const JointFace f = jointFace(*S);
    EXPECT_DOUBLE_EQ(f.area, 40000.0);
    EXPECT_DOUBLE_EQ(f.offsetY, 100.0);
    EXPECT_DOUBLE_EQ(f.offsetZ, 100.0);
    EXPECT_DOUBLE_EQ(f.fibreY, 100.0);
    EXPECT_DOUBLE_EQ(f.fibreZ, 100.0);
    EXPECT_DOUBLE_EQ(f.inertiaY, 200.0 * 200.0 * 200.0 * 200.0 / 12.0);  // b h^3 / 12
    EXPECT_DOUBLE_EQ(f.inertiaZ, 200.0 * 200.0 * 200.0 * 200.0 / 12.0);
    EXPECT_DOUBLE_EQ(f.extentY, 200.0);
    EXPECT_DOUBLE_EQ(f.extentZ, 200.0);
    EXPECT_DOUBLE_EQ(lowestSectionModulus(*S).modulus, 30000.0);
}

// A rectangle b x h measured from a point (dy, dz) off its centroid gives
// (k L / E) * (A dz (h/2) / (b h^3/12) + A dy (b/2) / (h b^3/12))
// = (k L / E) * 6 (dz / h + dy / b).
struct Rectangle {
    const char* what;
    double b, h, dy, dz;
    double expected;  // times k L / E
};
void PrintTo(const Rectangle& r, std::ostream* os) { *os << r.what; }

class LateralEffect : public ::testing::TestWithParam<Rectangle> {};

TEST_P(LateralEffect, MatchesTheClosedFormOfARectangle) {
    const Rectangle& r = GetParam();
    JointFace f;
    f.area = r.b * r.h;
    f.offsetY = r.dy;
    f.offsetZ = r.dz;
    f.fibreY = r.b / 2.0;
    f.fibreZ = r.h / 2.0;
    f.inertiaY = r.b * r.h * r.h * r.h / 12.0;
    f.inertiaZ = r.h * r.b * r.b * r.b / 12.0;
    const double k = 1.0, L = 1000.0, E = 30000.0;
    EXPECT_NEAR(lateralJointEffect(k, L, E, f), r.expected * k * L / E, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Supports, LateralEffect,
    ::testing::Values(Rectangle{"node 1 at a corner", 200.0, 200.0, 100.0, 100.0, 6.0},
                      Rectangle{"node 1 at the middle of the bottom edge", 400.0, 200.0, 0.0, 100.0, 3.0},
                      Rectangle{"node 1 at a corner of a flat section", 800.0, 100.0, 400.0, 50.0, 6.0},
                      Rectangle{"node 1 at the centroid", 200.0, 200.0, 0.0, 0.0, 0.0}),
    [](const auto& info) { return caseName(info.param.what); });

// The estimate is k times a length over a modulus: the same member in
// metres gives a thousandth of its estimate in millimetres, the one
// warning, the other far below the limit.
TEST(LateralEffect, ScalesWithTheLengthUnit) {
    auto S = loadFixture("sq9");
    const double mm = lateralJointEffect(JOINT_LATERAL_STIFFNESS, S->THK, 30000.0, jointFace(*S));
    for (int i = 1; i <= S->NPT; ++i) {
        S->XS(i) /= 1000.0;
        S->YS(i) /= 1000.0;
    }
    const double m = lateralJointEffect(JOINT_LATERAL_STIFFNESS, S->THK / 1000.0, 30000.0, jointFace(*S));
    EXPECT_DOUBLE_EQ(mm, 0.2);
    EXPECT_NEAR(m, 0.2e-3, 1e-15);
    EXPECT_GE(mm, LATERAL_EFFECT_LIMIT);
    EXPECT_LT(m, LATERAL_EFFECT_LIMIT / 10.0);
    EXPECT_EQ(lateralJointEffect(1.0, 1000.0, 0.0, jointFace(*S)), 0.0);  // a void section
}

// bars2g: lifts 1 (elements 1, 2, placed at time point 1, moduli 0, 20000,
// 25000, 28000) and 2 (elements 3, 4, placed at time point 3, moduli 0, 0,
// 15000, 22000), of equal area.
struct Moduli {
    const char* what;
    int placed2;
    double E2at3;
    double expected;
    int point;
};
void PrintTo(const Moduli& m, std::ostream* os) { *os << m.what; }

class SectionModulusOf : public ::testing::TestWithParam<Moduli> {};

TEST_P(SectionModulusOf, IsTheLowestAreaWeightedModulusOfThePlacedLifts) {
    const Moduli& m = GetParam();
    auto S = loadFixture("bars2g");
    S->IPLC(2) = m.placed2;
    S->ETAB(2, 3) = m.E2at3;
    S->ETAB(1, 1) = 1.0;  // time point 1 ends no step
    const SectionModulus E = lowestSectionModulus(*S);
    EXPECT_DOUBLE_EQ(E.modulus, m.expected);
    EXPECT_EQ(E.point, m.point);
}

INSTANTIATE_TEST_SUITE_P(
    Lifts, SectionModulusOf,
    ::testing::Values(Moduli{"lift 1 alone at time point 2", 3, 15000.0, 20000.0, 2},
                      Moduli{"both lifts at time point 3", 3, 5000.0, 15000.0, 3},
                      Moduli{"a lift not yet placed", 4, 5000.0, 20000.0, 2},
                      Moduli{"a placed lift without modulus", 3, 0.0, 20000.0, 2}),
    [](const auto& info) { return caseName(info.param.what); });

// bars2g with lift 2's strength table replaced: nodes 7-9 take lift 2's
// strength, nodes 4-6 are shared with lift 1 and take lift 1's.
struct Strengths {
    const char* what;
    std::vector<double> lift2;  // time points 1..4
    double pkn;
    int first, last, points;    // expected, points = 0: no finding
    double later;
};
void PrintTo(const Strengths& s, std::ostream* os) { *os << s.what; }

class LowStrength : public ::testing::TestWithParam<Strengths> {};

TEST_P(LowStrength, IsFoundExactlyAtTheTimePointsOfTheSteps) {
    const Strengths& c = GetParam();
    auto S = loadFixture("bars2g");
    for (int k = 1; k <= 4; ++k) S->QTAB(2, k) = c.lift2[static_cast<std::size_t>(k - 1)];
    S->PKN = c.pkn;
    const auto found = lowJointStrengths(*S, LOW_STRENGTH_FRACTION);
    if (c.points == 0) {
        EXPECT_TRUE(found.empty());
        return;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].group, 2);
    EXPECT_EQ(found[0].springs, 3);
    EXPECT_EQ(found[0].firstPoint, c.first);
    EXPECT_EQ(found[0].lastPoint, c.last);
    EXPECT_EQ(found[0].points, c.points);
    EXPECT_DOUBLE_EQ(found[0].later, c.later);
    EXPECT_EQ(found[0].laterPoint, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, LowStrength,
    ::testing::Values(Strengths{"zero before placing", {0.0, 0.0, 0.0, 2.0}, 1000.0, 2, 3, 2, 2.0},
                      Strengths{"zero at time point 1 only", {0.0, 0.5, 1.0, 2.0}, 1000.0, 0, 0, 0, 0.0},
                      Strengths{"just below one per cent", {0.0, 0.0199, 1.0, 2.0}, 1000.0, 2, 2, 1, 2.0},
                      Strengths{"a floor of one per cent", {0.0, 0.02, 1.0, 2.0}, 1000.0, 0, 0, 0, 0.0},
                      Strengths{"negative strength", {0.0, -1.0, 1.0, 2.0}, 1000.0, 2, 2, 1, 2.0},
                      Strengths{"zero at the last time point only", {1.0, 1.0, 1.0, 0.0}, 1000.0, 0, 0, 0, 0.0},
                      Strengths{"zero throughout", {0.0, 0.0, 0.0, 0.0}, 1000.0, 0, 0, 0, 0.0},
                      Strengths{"springs that never yield", {0.0, 0.0, 0.0, 2.0}, 0.0, 0, 0, 0, 0.0}),
    [](const auto& info) { return caseName(info.param.what); });

TEST(LowStrength, IgnoresALiftWhoseCornersAllTakeALowerLiftsStrength) {
    auto S = loadFixture("bars2g");
    // lift 2 reduced to element 3 with the corners of element 1
    for (int c = 1; c <= 4; ++c) S->KON(c, 3) = S->KON(c, 1);
    S->IGLST(2) = 3;
    S->NELC = 3;
    S->QTAB(2, 2) = 0.0;
    EXPECT_TRUE(lowJointStrengths(*S, LOW_STRENGTH_FRACTION).empty());
}

TEST(ConventionWarnings, NameTheFileAndTheLiftAndTimePoint) {
    auto S = loadFixture("bars2g");  // millimetres
    S->QTAB(2, 2) = 0.0;
    const auto w = conventionWarnings(*S, "b");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].rfind("b.par, line 1: warning:", 0), 0u) << w[0];
    // 6 k THK / E = 6 * 900 / 20000, lift 1 alone at time point 2
    EXPECT_NE(w[0].find("modulus 20000 at time point 2, day 1.000"), std::string::npos) << w[0];
    EXPECT_NE(w[0].find("about 27 %"), std::string::npos) << w[0];
    EXPECT_EQ(w[1].rfind("b.cpi: warning: lift 2 has a joint strength of 0.000 at time point 2 (day 1.000)", 0), 0u)
        << w[1];
    EXPECT_NE(w[1].find("the 2.000 it reaches at time point 4 (day 7.000)"), std::string::npos) << w[1];
}

}  // namespace
}  // namespace ts::test
