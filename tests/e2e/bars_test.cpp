// Members with bars, end to end: closed-form restraint of bars and concrete,
// bars of a later lift, and bars and bond driven beyond their strength.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

namespace {

using e2e::BarSpec;
using e2e::CaseSpec;
using e2e::GroupSpec;

constexpr double E = 30000.0;
constexpr double ALPHA = 1.0e-5;
constexpr double ES = 200000.0;
constexpr double AREA = 2.0e-4;

GroupSpec group(int ntim, double load, std::vector<int> barCounts) {
    GroupSpec g;
    g.E.assign(ntim, E);
    g.Q.assign(ntim, 1.0e5);
    g.spra = g.sprb = load;
    g.barCounts = std::move(barCounts);
    return g;
}

// A 0.2 x 0.2 section of 2 x 2 elements with a bar at the centre of each
// element, one group, a uniform history.
CaseSpec barMember(const std::string& base, std::vector<double> uniformT, double load) {
    CaseSpec c;
    c.base = base;
    c.alpha = ALPHA;
    c.Es = ES;
    c.pkn = 1.0e8;  // the bars are held at the top: a soft joint would let the two part
    c.bars = {{0.05, 0.05, AREA}, {0.15, 0.05, AREA}, {0.05, 0.15, AREA}, {0.15, 0.15, AREA}};
    for (std::size_t k = 0; k < uniformT.size(); ++k) c.times.push_back(static_cast<double>(k));
    c.temperature = [uniformT](int k, double, double) { return uniformT[k]; };
    c.groups = {group(static_cast<int>(uniformT.size()), load, {4})};
    return c;
}

std::vector<e2e::ResultBlock> results(const e2e::RunResult& r, const CaseSpec& c, const char* ext) {
    return e2e::readResults(r.dir / (c.base + ext));
}

TEST(BarsRestrained, UniformRiseGivesMinusEsAlphaDeltaTInBarsAndMinusEAlphaDeltaTInTheJoint) {
    CaseSpec c = barMember("barsfix", {20.0, 30.0}, 1.0);
    const auto run = e2e::runCase(c);
    ASSERT_EQ(run.status, 0) << run.console;
    const auto sss = results(run, c, ".sss");
    const auto scs = results(run, c, ".scs");
    ASSERT_EQ(sss.size(), 1u);
    ASSERT_EQ(sss[0].values.size(), 4u);
    for (double s : sss[0].values) EXPECT_NEAR(s, -ES * ALPHA * 10.0, 0.005 * ES * ALPHA * 10.0);
    for (double s : scs[0].values) EXPECT_NEAR(s, -E * ALPHA * 10.0, 0.005 * E * ALPHA * 10.0);
}

TEST(BarsFree, LoadFactorsZeroLeaveBarsAndJointNearlyUnstressed) {
    CaseSpec c = barMember("barsfree", {20.0, 30.0}, 0.0);
    const auto run = e2e::runCase(c);
    ASSERT_EQ(run.status, 0) << run.console;
    const auto sss = results(run, c, ".sss");
    const auto scs = results(run, c, ".scs");
    for (double s : sss[0].values) EXPECT_LT(std::fabs(s), 0.01 * ES * ALPHA * 10.0);
    for (double s : scs[0].values) EXPECT_LT(std::fabs(s), 0.01 * E * ALPHA * 10.0);
}

// Two lifts: lift 1 the lower element row with bar 1, lift 2 the upper row
// with bar 2, placed at time point 3.  The whole member warms by 10 in step
// 1 and then keeps its temperature; it expands freely (load factors 0).
CaseSpec twoLifts(const std::string& base) {
    CaseSpec c;
    c.base = base;
    c.nx = 2;
    c.ny = 2;
    c.alpha = ALPHA;
    c.Es = ES;
    c.pkn = 1.0e8;
    c.elementGroup = {1, 1, 2, 2};
    c.bars = {{0.05, 0.05, AREA}, {0.15, 0.15, AREA}};
    c.times = {0.0, 1.0, 2.0, 3.0, 4.0};
    c.temperature = [](int k, double, double) { return k == 0 ? 20.0 : 30.0; };
    c.groups = {group(5, 0.0, {1}), group(5, 0.0, {1})};
    c.groups[1].iplc = 3;
    c.groups[1].E = {0.0, 0.0, 15000.0, 22000.0, 28000.0};
    return c;
}

TEST(BarsOfALaterLift, AreInactiveUntilCountedAndStartStrainFree) {
    CaseSpec c = twoLifts("lifts");
    const auto run = e2e::runCase(c);
    ASSERT_EQ(run.status, 0) << run.console;
    // "ipnst=" counts the second bar one step after its lift is placed
    std::vector<int> counts;
    for (std::size_t p = run.console.find("ipnst="); p != std::string::npos; p = run.console.find("ipnst=", p + 1))
        counts.push_back(std::stoi(run.console.substr(p + 6, 14)));
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2}));

    const auto sss = results(run, c, ".sss");
    ASSERT_EQ(sss.size(), 4u);
    EXPECT_EQ(sss[0].values[1], 0.0);  // not yet placed: no strain, no stress
    // The member expanded by alpha * 10 before the second bar existed.  The
    // bar starts strain-free: it does not take on ES * alpha * 10 = 20 when it
    // comes into play, and nothing has changed since.
    for (int step = 1; step < 4; ++step)
        EXPECT_LT(std::fabs(sss[step].values[1]), 0.01 * ES * ALPHA * 10.0) << "step " << step + 1;
}

// A blank placing time point IPLC reads as 0.  A lift counts as placed in
// step ITS when IPLC <= ITS + 1, so 0 places it from the first step on, as 1
// does: the console, the original files and the extra results are those of
// IPLC = 1, byte for byte, and a warning names the field.  Lift 2 of
// twoLifts is placed at time point 3; with 0 (or 1) its bar counts from
// step 1.
TEST(BlankPlacement, PlacesTheLiftFromTheFirstTimePoint) {
    struct Blank {
        int lift;
        const char* field;  // columns 46-50 of the lift's group record
        std::vector<int> counts;
    };
    const Blank cases[] = {{1, "     ", {1, 1, 2, 2}}, {2, "     ", {2, 2, 2, 2}}, {2, "    0", {2, 2, 2, 2}}};
    for (const Blank& b : cases) {
        const std::string name = "lift" + std::to_string(b.lift) + (b.field[4] == '0' ? "zero" : "blank");
        CaseSpec c = twoLifts("blank");
        c.groups[static_cast<std::size_t>(b.lift - 1)].iplc = 1;
        const fs::path one = e2e::freshDir(name + "-1"), blank = e2e::freshDir(name);
        e2e::writeCase(c, one);
        e2e::writeCase(c, blank);
        // the group record of the lift: the lift-th line that begins with GROUP
        std::string cpi = e2e::readText(blank / "blank.cpi");
        std::size_t at = 0;
        int line = 1;
        for (int seen = 0; seen < b.lift; at = cpi.find('\n', at) + 1, ++line) {
            if (cpi.compare(at, 5, "GROUP") == 0 && ++seen == b.lift) break;
        }
        ASSERT_EQ(cpi.substr(at + 45, 5), "    1") << name;
        cpi.replace(at + 45, 5, b.field);
        std::ofstream(blank / "blank.cpi", std::ios::binary) << cpi;

        const auto ref = e2e::runProgram(one, {"blank"});
        const auto run = e2e::runProgram(blank, {"blank"});
        ASSERT_EQ(ref.status, 0) << ref.errors;
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(e2e::originalFilesDiffer(one, blank, "blank"), "") << name;
        std::vector<int> counts;
        for (std::size_t p = run.console.find("ipnst="); p != std::string::npos; p = run.console.find("ipnst=", p + 1))
            counts.push_back(std::stoi(run.console.substr(p + 6, 14)));
        EXPECT_EQ(counts, b.counts) << name;
        // the extra results: every other file the runs wrote (the run time of the summary aside)
        const auto withoutRunTime = [](const std::string& text) {
            return std::regex_replace(text, std::regex("run time [0-9.]+ s"), "run time");
        };
        for (const auto& f : fs::recursive_directory_iterator(one)) {
            const fs::path file = fs::relative(f.path(), one);
            if (!f.is_regular_file() || file == "blank.cpi" || file == "stderr.txt") continue;
            EXPECT_EQ(withoutRunTime(e2e::readText(f.path())), withoutRunTime(e2e::readText(blank / file)))
                << name << ": " << file;
        }
        EXPECT_EQ(ref.errors.find("blank/0"), std::string::npos) << ref.errors;
        const std::string warning = "thermstress: WARNING in blank.cpi, line " + std::to_string(line) +
                                    ", columns 46-50: IPLC(" + std::to_string(b.lift) +
                                    ") is blank/0: the group is placed from the first time point\n";
        EXPECT_NE(run.errors.find(warning), std::string::npos) << run.errors;
    }
}

TEST(BarsBeyondStrength, YieldingBarsAndBondPastItsPeakGiveFiniteConvergedResults) {
    // Restrained warming in steps of 10: the bars are asked for -20, -40, ...
    // against a yield stress of 30; a small peak bond stress is passed.
    CaseSpec c = barMember("yield", {20.0, 30.0, 40.0, 50.0, 40.0, 25.0}, 1.0);
    c.fy = 30.0;
    c.taumax = 0.05;
    c.s1 = 0.00001;
    c.itmax = 100;
    const auto run = e2e::runCase(c);
    ASSERT_EQ(run.status, 0) << run.console;
    const auto sss = results(run, c, ".sss");
    ASSERT_EQ(sss.size(), 5u);
    double most = 0.0;
    for (const auto& b : sss) {
        for (double s : b.values) {
            EXPECT_TRUE(std::isfinite(s));
            EXPECT_LE(std::fabs(s), 30.0 * 1.05);  // bounded by yield plus a little hardening
            most = std::max(most, std::fabs(s));
        }
    }
    EXPECT_GT(most, 29.0);  // the bars did reach yield
    const auto scs = results(run, c, ".scs");
    for (const auto& b : scs)
        for (double s : b.values) EXPECT_TRUE(std::isfinite(s));
    EXPECT_GE(e2e::countOccurrences(run.console, "CONV,ITER,MMM="), 5);
}

}  // namespace
