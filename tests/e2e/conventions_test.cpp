// The warnings about the modelling conventions, run end to end: each appears
// on standard error exactly when the input calls for it, and never changes
// the console or a file.  A warning that fires is held against a twin run
// that must give the same files to the byte (the reference sets and the
// shipped example are checked in the runs that make them); a
// case that must not warn, where it could be mistaken for one, is held
// against its twin too, to show that the input really has no effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

namespace {

using e2e::CaseSpec;
using e2e::GroupSpec;

// The lines of a text.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// A member in metres and MPa: 0.2 x 0.2 m in 2 x 2 elements, 1 m long, the
// history of the reference member sq9 (a uniform rise of 10, then a rise
// growing with the height), fully restrained.
CaseSpec metreMember(const std::string& base) {
    CaseSpec c;
    c.base = base;
    c.times = {0.0, 1.0, 2.0};
    c.temperature = [](int k, double, double z) { return k == 0 ? 20.0 : k == 1 ? 30.0 : 30.0 + 50.0 * z; };
    GroupSpec g;
    g.E.assign(3, 30000.0);
    g.Q.assign(3, 2.0);
    c.groups = {g};
    return c;
}

// The same member in millimetres and N/mm2: every length times 1000, the
// joint stiffness PKN per unit area divided by 1000; moduli and strengths
// keep their numbers.
CaseSpec millimetreMember(const std::string& base) {
    CaseSpec c = metreMember(base);
    c.width = c.height = 200.0;
    c.length = 1000.0;
    c.pkn /= 1000.0;
    c.temperature = [](int k, double, double z) { return k == 0 ? 20.0 : k == 1 ? 30.0 : 30.0 + 10.0 * z / 200.0; };
    return c;
}

// Two lifts in metres: the lower row of elements placed at time point 1,
// the upper row at time point `placed`; the upper lift's strength table
// given.  Heating to time point 3, then cooling: the joint first closes,
// then opens.
CaseSpec twoLifts(const std::string& base, std::vector<double> upperStrength, std::vector<double> T) {
    CaseSpec c;
    c.base = base;
    c.nx = 2;
    c.ny = 2;
    c.elementGroup = {1, 1, 2, 2};
    c.times = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
    c.temperature = [T](int k, double, double) { return T[static_cast<std::size_t>(k)]; };
    GroupSpec lower;
    lower.E.assign(6, 30000.0);
    lower.Q.assign(6, 2.0);
    lower.spra = lower.sprb = 0.8;
    GroupSpec upper = lower;
    upper.iplc = 3;
    upper.E = {0.0, 0.0, 5000.0, 15000.0, 20000.0, 25000.0};
    upper.Q = std::move(upperStrength);
    c.groups = {lower, upper};
    c.itmax = 100;
    return c;
}

const std::vector<double> HEAT_THEN_COOL = {20.0, 20.0, 30.0, 30.0, 25.0, 22.0};
const std::vector<double> HEAT_ONLY = {20.0, 25.0, 30.0, 35.0, 40.0, 45.0};

// A row of three elements: lifts 1 (outer elements) and 2 (the middle one),
// so that every corner of lift 2 is also a corner of lift 1.
CaseSpec sharedCorners(const std::string& base, double middleStrengthAtStart) {
    CaseSpec c;
    c.base = base;
    c.nx = 3;
    c.ny = 1;
    c.width = 0.3;
    c.height = 0.1;
    c.times = {0.0, 1.0, 2.0, 3.0};
    c.temperature = [](int k, double, double z) { return 20.0 - 10.0 * k * (z / 0.1); };
    GroupSpec g;
    g.E.assign(4, 30000.0);
    g.Q.assign(4, 0.2);
    GroupSpec middle = g;
    middle.Q = {middleStrengthAtStart, middleStrengthAtStart, 1.5, 2.0};
    c.groups = {g, middle};
    c.itmax = 100;
    return c;
}

// The generator numbers elements row by row; the lifts must come in
// increasing order, so the shared-corner row is written with the middle
// element last.
void writeSharedCorners(const CaseSpec& c, const fs::path& dir) {
    e2e::writeCase(c, dir);
    const fs::path cm = dir / (c.base + ".cm");
    std::vector<std::string> l = lines(e2e::readText(cm));
    // records after the 11 lines of title, counts and 8 nodes
    l[11] = "         1         1         2         6         5         1";
    l[12] = "         2         3         4         8         7         1";
    l[13] = "         3         2         3         7         6         2";
    std::string text;
    for (const auto& s : l) text += s + "\n";
    std::ofstream(cm) << text;
}

struct Case {
    const char* what;
    std::function<std::string(const fs::path&)> write;  // writes the input, returns the base name
    bool lateral;                                       // the lateral joint warning
    std::vector<int> lowLifts;                          // lifts named by a strength warning
    // a run that must give the same console and files to the byte (a twin
    // input the warning does not concern)
    std::function<std::string(const fs::path&)> twin = {};
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

std::function<std::string(const fs::path&)> generated(CaseSpec c) {
    return [c](const fs::path& dir) {
        e2e::writeCase(c, dir);
        return c.base;
    };
}

std::function<std::string(const fs::path&)> sharedCornersSet(double s) {
    return [s](const fs::path& dir) {
        const CaseSpec c = sharedCorners("shared", s);
        writeSharedCorners(c, dir);
        return c.base;
    };
}

std::string caseName(const char* what) {
    std::string n = what;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// One run of a generated case (the dense twin that runCase adds is not
// needed here: both solvers are compared elsewhere).
e2e::RunResult runOnce(const CaseSpec& c) {
    const fs::path dir = e2e::freshDir("conv-" + c.base);
    e2e::writeCase(c, dir);
    return e2e::runProgram(dir, {c.base});
}

class ConventionWarnings : public ::testing::TestWithParam<Case> {};

TEST_P(ConventionWarnings, AppearExactlyWhenDueAndChangeNoOutput) {
    const Case& c = GetParam();
    const fs::path dir = e2e::freshDir("conv-" + caseName(c.what));
    const std::string base = c.write(dir);
    const e2e::RunResult run = e2e::runProgram(dir, {base});
    ASSERT_EQ(run.status, 0) << run.console << run.errors;

    e2e::expectConventionWarnings(run.errors, run.console, base, c.lateral, c.lowLifts);

    if (c.twin) {
        const fs::path twinDir = e2e::freshDir("conv-" + caseName(c.what) + "-twin");
        const std::string twinBase = c.twin(twinDir);
        ASSERT_EQ(twinBase, base);
        const e2e::RunResult twin = e2e::runProgram(twinDir, {base});
        ASSERT_EQ(twin.status, 0) << twin.console;
        const auto cmp = e2e::compareRuns(twinDir, dir, base);
        EXPECT_TRUE(cmp.identical) << cmp.report;
        EXPECT_EQ(run.console, twin.console);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ConventionWarnings,
    ::testing::Values(
        // lengths in millimetres: the lateral joint springs prop the section
        // (the reference sets, in millimetres too, are checked where they run)
        Case{"generated member in millimetres", generated(millimetreMember("mm")), true, {}},
        // lengths in metres: nothing to say
        Case{"generated member in metres", generated(metreMember("m")), false, {}},
        // Zero strength before placing: the springs of the upper lift may
        // freeze.  While the whole joint is in compression they cannot, and
        // the files are those of a twin with a small positive floor.
        Case{"zero strength before placing, joint in compression",
             generated(twoLifts("lifts", {0.0, 0.0, 0.0, 1.0, 1.5, 2.0}, HEAT_ONLY)), false, {2},
             generated(twoLifts("lifts", {0.1, 0.1, 0.1, 1.0, 1.5, 2.0}, HEAT_ONLY))},
        Case{"zero strength before placing, joint opening later",
             generated(twoLifts("lifts", {0.0, 0.0, 0.0, 1.0, 1.5, 2.0}, HEAT_THEN_COOL)), false, {2}},
        Case{"strength far below its later value",
             generated(twoLifts("lifts", {0.01, 0.01, 0.5, 1.0, 1.5, 2.0}, HEAT_THEN_COOL)), false, {2}},
        // No warning where the strength cannot matter: time point 1 is the
        // start of step 1 and no step uses it; a lift whose corners all
        // belong to a lower lift has no spring of its own; a floor of a few
        // per cent of the later strength, as the example has.
        Case{"zero strength at time point 1 only",
             generated(twoLifts("lifts", {0.0, 0.1, 0.1, 1.0, 1.5, 2.0}, HEAT_THEN_COOL)), false, {},
             generated(twoLifts("lifts", {0.1, 0.1, 0.1, 1.0, 1.5, 2.0}, HEAT_THEN_COOL))},
        Case{"zero strength of a lift without springs of its own", sharedCornersSet(0.0), false, {},
             sharedCornersSet(0.1)},
        Case{"small floor before placing",
             generated(twoLifts("lifts", {0.1, 0.1, 0.1, 1.0, 1.5, 2.0}, HEAT_THEN_COOL)), false, {}}),
    [](const auto& info) { return caseName(info.param.what); });

// The frozen strength is real: after the upper lift is placed and gains
// strength, its springs that froze at 0 carry no tension, where the twin
// with a floor carries it.
TEST(ZeroStrengthBeforePlacing, FreezesTheSpringsOfTheLift) {
    const CaseSpec zero = twoLifts("frozen", {0.0, 0.0, 0.0, 1.0, 1.5, 2.0}, HEAT_THEN_COOL);
    const CaseSpec floor = twoLifts("floor", {0.1, 0.1, 0.1, 1.0, 1.5, 2.0}, HEAT_THEN_COOL);
    const auto a = runOnce(zero);
    const auto b = runOnce(floor);
    ASSERT_EQ(a.status, 0) << a.console;
    ASSERT_EQ(b.status, 0) << b.console;
    const auto sa = e2e::readResults(a.dir / "frozen.scs");
    const auto sb = e2e::readResults(b.dir / "floor.scs");
    ASSERT_EQ(sa.size(), 5u);
    ASSERT_EQ(sb.size(), 5u);
    const int top = zero.npt();  // a node of the upper lift only
    EXPECT_GT(sb[4].values[top - 1], 0.05);
    EXPECT_EQ(sa[4].values[top - 1], 0.0);
}

// The estimate of the warning is an upper bound of the effect it names:
// the same member in millimetres and in metres.
TEST(LateralJointSprings, MillimetresChangeTheJointStressesWithinTheEstimate) {
    const auto mm = runOnce(millimetreMember("mm"));
    const auto m = runOnce(metreMember("m"));
    ASSERT_EQ(mm.status, 0) << mm.console;
    ASSERT_EQ(m.status, 0) << m.console;
    const auto smm = e2e::readResults(mm.dir / "mm.scs");
    const auto sm = e2e::readResults(m.dir / "m.scs");
    ASSERT_EQ(smm.size(), 1u + 1u);
    double effect = 0.0, reference = 0.0;
    for (std::size_t i = 0; i < sm[0].values.size(); ++i) {
        EXPECT_NEAR(sm[0].values[i], -3.0, 0.005);  // -E alpha dT, the lateral springs negligible
        effect = std::max(effect, std::fabs(smm[0].values[i] - sm[0].values[i]));
        reference = std::max(reference, std::fabs(sm[0].values[i]));
    }
    // measured 6.7 %; the warning estimates at most 20 %
    EXPECT_GT(effect / reference, 0.05);
    EXPECT_LT(effect / reference, 0.20);
}

}  // namespace
