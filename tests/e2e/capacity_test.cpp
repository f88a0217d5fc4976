// Models beyond the old fixed capacity of 1000 nodes, and the limits that
// remain: a model beyond them, or beyond the dense solver's capacity with
// --dense, stops before any output file is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

namespace {

using e2e::CaseSpec;

constexpr double E = 30000.0;
constexpr double ALPHA = 1.0e-5;

// A held member with a uniform rise of 10 K over a 20 x 10 section in 6
// layers: 8 * 231 + 2 = 1850 nodes, beyond the old 1000.
CaseSpec largeMember(const std::string& base) {
    CaseSpec c;
    c.base = base;
    c.nx = 20;
    c.ny = 10;
    c.width = 2.0;
    c.height = 1.0;
    c.nlay = 6;
    c.length = 6.0;
    c.alpha = ALPHA;
    c.times = {0.0, 1.0};
    c.temperature = [](int k, double, double) { return k == 0 ? 20.0 : 30.0; };
    e2e::GroupSpec g;
    g.E.assign(2, E);
    g.Q.assign(2, 1.0e5);
    c.groups = {g};
    return c;
}

TEST(BeyondTheOldCapacity, AHeldMemberTakesMinusEAlphaDeltaTAtEveryPair) {
    const CaseSpec c = largeMember("large");
    const fs::path dir = e2e::freshDir(c.base);
    e2e::writeCase(c, dir);
    const auto run = e2e::runProgram(dir, {c.base});
    ASSERT_EQ(run.status, 0) << run.console;
    const auto scs = e2e::readResults(dir / "large.scs");
    ASSERT_EQ(scs.size(), 1u);
    ASSERT_EQ(static_cast<int>(scs[0].values.size()), c.npt());
    for (double s : scs[0].values) EXPECT_NEAR(s, -E * ALPHA * 10.0, 0.005);
    // node numbers beyond 9999 do not occur here; the node table is complete
    std::ifstream nod(dir / "large.nod");
    int lines = 0;
    for (std::string l; std::getline(nod, l);) ++lines;
    EXPECT_EQ(lines, (c.nlay + 2) * c.npt());
}

TEST(BeyondTheOldCapacity, TwelveLiftsPlacedOneByOneCarryTheirStressesFromTheirPlacement) {
    // 12 lifts side by side, one section element each, lift g stiff from
    // time point g on; a uniform rise of 1 K per step in a held member: a
    // joint pair of one lift only holds -E alpha dT for every step in which
    // that lift was stiff (an unplaced lift's modulus is 0.001).
    CaseSpec c;
    c.base = "lifts12";
    c.nx = 12;
    c.ny = 1;
    c.width = 2.4;
    c.height = 0.2;
    c.alpha = ALPHA;
    for (int k = 0; k <= 13; ++k) c.times.push_back(k);
    c.temperature = [](int k, double, double) { return 20.0 + k; };
    for (int g = 1; g <= 12; ++g) {
        c.elementGroup.push_back(g);
        e2e::GroupSpec lift;
        lift.iplc = g;
        for (int k = 0; k <= 13; ++k) lift.E.push_back(k + 1 >= g ? E : 0.0);
        lift.Q.assign(14, 1.0e5);
        c.groups.push_back(lift);
    }
    const fs::path dir = e2e::freshDir(c.base);
    e2e::writeCase(c, dir);
    const auto run = e2e::runProgram(dir, {c.base});
    ASSERT_EQ(run.status, 0) << run.console;
    const auto scs = e2e::readResults(dir / "lifts12.scs");
    ASSERT_EQ(scs.size(), 13u);
    // the first column of nodes belongs to lift 1 only: 13 steps of 1 K
    EXPECT_NEAR(scs[12].values[0], -E * ALPHA * 13.0, 0.02);
    // the last column to lift 12 only, stiff in steps 11, 12 and 13
    EXPECT_NEAR(scs[12].values[12], -E * ALPHA * 3.0, 0.02);
}

// Sets columns 23-27 of line `line` (1-based) of a file to the count v.
void setCount(const fs::path& file, int line, long long v) {
    std::ifstream in(file);
    std::stringstream out;
    int n = 0;
    for (std::string l; std::getline(in, l);) {
        if (++n == line) {
            std::ostringstream f;
            f.width(5);
            f << v;
            l.replace(22, 5, f.str());
        }
        out << l << '\n';
    }
    in.close();
    std::ofstream(file) << out.str();
}

void setLayers(const fs::path& par, long long nlay) {
    std::ifstream in(par);
    std::stringstream rest;
    std::string first;
    std::getline(in, first);
    rest << in.rdbuf();
    in.close();
    std::ostringstream f;
    f.width(10);
    f << nlay;
    first.replace(10, 10, f.str());
    std::ofstream(par) << first << '\n' << rest.str();
}

struct Refusal {
    const char* name;
    std::function<void(const fs::path& dir, const std::string& base)> spoil;
    bool dense;
    const char* message;  // regular expression the console must match
};

class BeyondLimits : public ::testing::TestWithParam<Refusal> {};

TEST_P(BeyondLimits, RefusedBeforeAnyOutputFileIsTouched) {
    const Refusal& r = GetParam();
    const CaseSpec c = largeMember(std::string("refused") + r.name);
    const fs::path dir = e2e::freshDir(c.base);
    e2e::writeCase(c, dir);
    r.spoil(dir, c.base);
    // results of an earlier run must survive a run that is refused at once
    for (const char* ext : {".dis", ".scs", ".sss", ".nod", ".ele", ".pra", ".log", ".tpe"})
        std::ofstream(dir / (c.base + ext)) << "earlier run\n";
    std::vector<std::string> args{c.base};
    if (r.dense) args.push_back("--dense");
    const auto run = e2e::runProgram(dir, args);
    EXPECT_EQ(run.status, 1) << run.console;
    EXPECT_TRUE(std::regex_search(run.console, std::regex(r.message))) << run.console;
    EXPECT_EQ(e2e::countOccurrences(run.console, " Day"), 0);
    for (const char* ext : {".dis", ".scs", ".sss", ".nod", ".ele", ".pra", ".log", ".tpe"})
        EXPECT_EQ(e2e::readText(dir / (c.base + ext)), "earlier run\n") << ext;
    EXPECT_FALSE(fs::exists(dir / "test"));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, BeyondLimits,
    ::testing::Values(
        Refusal{"nodes", [](const fs::path& d, const std::string& b) { setLayers(d / (b + ".par"), 500); }, false,
                "INPUT ERROR in refusednodes\\.par: model nodes .* = 115964 .* exceeds 99999, the largest number "
                "of a five-digit field"},
        Refusal{"memory",
                [](const fs::path& d, const std::string& b) {
                    setCount(d / (b + ".cpi"), 10, 99999);  // NGRP
                    setCount(d / (b + ".cpi"), 13, 99999);  // NTIM
                },
                false, "INPUT ERROR in refusedmemory\\.par: the model store would take [0-9]+ MB .*more than the limit of 4096 MB"},
        Refusal{"dense", [](const fs::path&, const std::string&) {}, true,
                "--dense: the model has 1850 nodes and 5556 degrees of freedom; the dense reference solver takes at "
                "most 1000 nodes"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
