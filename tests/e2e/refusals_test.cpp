// Input that a user gets wrong is refused before any file is written: exit
// status 1, a message naming the file, line and columns on the console and
// on standard error, and every file of an earlier run with the same base
// name left as it was.  Each case is a small input set with one mistake.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

namespace {

using e2e::CaseSpec;

// Two time points, a 2 x 2 section of one group, no bars.
CaseSpec small(const std::string& base) { return e2e::uniformlyWarmedCase(base, {0.0, 1.0}, 1.0); }

// One bar of area 1e-4 in element 1 of the 2 x 2 section.
void withBar(CaseSpec& c) {
    c.bars = {{0.05, 0.05, 1.0e-4}};
    c.groups[0].barCounts = {1};
}

// Line n (1-based) of a file replaced.
void replaceLine(const fs::path& file, int n, const std::string& line) {
    std::istringstream in(e2e::readText(file));
    std::string out, cur;
    for (int i = 1; std::getline(in, cur); ++i) out += (i == n ? line : cur) + "\n";
    std::ofstream(file) << out;
}

struct Mistake {
    const char* name;
    std::function<void(CaseSpec&)> numbers;  // a mistake in the numbers ...
    std::function<void(const fs::path& dir)> edit;         // ... or in the files as written
    const char* message;                                   // regular expression, standard error
};

// Shown by name in test listings, not as the bytes of the record.
void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

const char* const kEarlierFiles[] = {".log", ".dis", ".scs", ".sss", ".nod", ".ele", ".pra", ".tpe"};

class Refused : public ::testing::TestWithParam<Mistake> {};

TEST_P(Refused, BeforeAnyFileIsWritten) {
    const Mistake& m = GetParam();
    CaseSpec c = small("case");
    if (m.numbers) m.numbers(c);
    const fs::path dir = e2e::freshDir(std::string("refused-") + m.name);
    e2e::writeCase(c, dir);
    if (m.edit) m.edit(dir);
    for (const char* ext : kEarlierFiles) std::ofstream(dir / ("case" + std::string(ext))) << "earlier run\n";

    const auto run = e2e::runProgram(dir, {"case"});
    EXPECT_EQ(run.status, 1) << run.console << run.errors;
    EXPECT_TRUE(std::regex_search(run.errors, std::regex(m.message))) << run.errors;
    EXPECT_EQ(e2e::countOccurrences(run.console, " Day"), 0);
    EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << run.errors;
    for (const char* ext : kEarlierFiles) EXPECT_EQ(e2e::readText(dir / ("case" + std::string(ext))), "earlier run\n") << ext;
    EXPECT_FALSE(fs::exists(dir / "test"));
}

// The line numbers of the generated parameter file: counts on lines 5-13.
constexpr int kNssLine = 7, kNgrpLine = 10, kNtimLine = 13;

std::function<void(const fs::path&)> line(const char* ext, int n, const char* text) {
    return [=](const fs::path& dir) { replaceLine(dir / ("case" + std::string(ext)), n, text); };
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, Refused,
    ::testing::Values(
        // files and fields
        Mistake{"missing_par", {}, [](const fs::path& d) { fs::remove(d / "case.par"); },
                "cannot open input file case\\.par"},
        Mistake{"bad_field", {}, line(".par", 1, "     1.000        2x"),
                "bad numeric field in file case\\.par, line 1, columns 11-20"},
        Mistake{"short_file", {}, [](const fs::path& d) { fs::resize_file(d / "case.cpi", 300); },
                "end of file on case\\.cpi.*reading"},
        // the header counts
        Mistake{"nss_negative", {}, line(".cpi", kNssLine, "COUNT                    -1"),
                "case\\.cpi, line 7, columns 23-27: NSS = -1"},
        Mistake{"ngrp_zero", {}, line(".cpi", kNgrpLine, "COUNT                     0"),
                "case\\.cpi, line 10, columns 23-27: NGRP = 0"},
        Mistake{"ngrp_negative", {}, line(".cpi", kNgrpLine, "COUNT                    -3"),
                "case\\.cpi, line 10, columns 23-27: NGRP = -3"},
        Mistake{"ntim_zero", {}, line(".cpi", kNtimLine, "COUNT                     0"),
                "case\\.cpi, line 13, columns 23-27: NTIM = 0"},
        // groups, time points and tables of the parameter file
        Mistake{"placement_beyond_history", [](CaseSpec& c) { c.groups[0].iplc = 3; }, {},
                "case\\.cpi, line 44, columns 46-50: IPLC\\(1\\) = 3.*1\\.\\.NTIM \\(2\\)"},
        Mistake{"placement_negative", [](CaseSpec& c) { c.groups[0].iplc = -1; }, {},
                "case\\.cpi, line 44, columns 46-50: IPLC\\(1\\) = -1"},
        Mistake{"times_not_increasing",
                [](CaseSpec& c) {
                    c.times = {0.0, 2.0, 2.0};
                    c.groups[0].E.assign(3, 30000.0);
                    c.groups[0].Q.assign(3, 1.0);
                },
                {},
                "case\\.cpi, line \\d+, columns 6-15: TIMES\\(3\\) = 2 days is not later than TIMES\\(2\\)"},
        Mistake{"negative_modulus", [](CaseSpec& c) { c.groups[0].E = {30000.0, -30000.0}; }, {},
                "case\\.cpi, line \\d+, columns 6-15: ETAB\\(1, 2\\) = -30000"},
        Mistake{"bar_counts_short", [](CaseSpec& c) { withBar(c); c.groups[0].barCounts = {0}; }, {},
                "add up to 0 bars, but NSS = 1"},
        Mistake{"bar_counts_negative", [](CaseSpec& c) { withBar(c); c.groups[0].barCounts = {2, -1}; }, {},
                "NBG\\(2, 1\\) = -1"},
        Mistake{"bar_modulus_zero", [](CaseSpec& c) { withBar(c); c.Es = 0.0; }, {},
                "case\\.cpi, line 17, columns 23-32: ES = 0"},
        // section mesh
        Mistake{"no_elements", {}, line(".cm", 3, "    9    0"), "case\\.cm, line 3, columns 6-10: NELC = 0"},
        Mistake{"node_of_no_element", {}, line(".cm", 3, "    9    3"),
                "case\\.cm, line 12: section node 9 is a corner of no element"},
        Mistake{"element_group_beyond_ngrp", [](CaseSpec& c) { c.elementGroup = {1, 1, 1, 2}; }, {},
                "case\\.cm, line 16, columns 51-60: element 4 has group 2, beyond the NGRP = 1"},
        Mistake{"highest_group_empty",
                [](CaseSpec& c) {
                    c.groups.push_back(c.groups[0]);
                    c.groups.push_back(c.groups[0]);
                    c.elementGroup = {1, 1, 2, 2};
                },
                {}, "group NGRP = 3 has no element"},
        // bars
        Mistake{"bar_area_zero", [](CaseSpec& c) { withBar(c); c.bars[0].area = 0.0; }, {},
                "case\\.bar, line 1, columns 26-35: BA\\(1\\) = 0"},
        Mistake{"bar_of_another_lift",
                [](CaseSpec& c) {
                    withBar(c);
                    c.bars[0].y = 0.15;  // in element 3, of group 2
                    c.groups.push_back(c.groups[0]);
                    c.groups[1].barCounts = {0};
                    c.elementGroup = {1, 1, 2, 2};
                },
                {}, "case\\.bar, line 1, columns 6-25: bar 1 .* of group 1 .* lies in element 3, which is not of group 1"},
        // extrusion file
        Mistake{"length_zero", [](CaseSpec& c) { c.length = 0.0; }, {},
                "case\\.par, line 1, columns 1-10: THK = 0"},
        Mistake{"layers_negative", [](CaseSpec& c) { c.nlay = -1; }, {}, "case\\.par, line 1, columns 11-20: NLAY = -1"},
        Mistake{"pass_limit", [](CaseSpec& c) { c.itmax = 2147483647; }, {},
                "case\\.par, line 2, columns 1-10: ITMAX = 2147483647"},
        Mistake{"joint_stiffness_zero", [](CaseSpec& c) { c.pkn = 0.0; }, {}, "case\\.par, line 3.*PKN = 0"},
        Mistake{"poisson_half", [](CaseSpec& c) { c.groups[0].nu = 0.5; }, {},
                "case\\.par, line 5, columns 1-10: Poisson's ratio 0\\.5 of group 1"},
        Mistake{"poisson_two", [](CaseSpec& c) { c.groups[0].nu = 2.0; }, {}, "Poisson's ratio 2 of group 1"},
        Mistake{"poisson_minus_one", [](CaseSpec& c) { c.groups[0].nu = -1.0; }, {}, "Poisson's ratio -1 of group 1"},
        Mistake{"yield_zero", [](CaseSpec& c) { withBar(c); c.fy = 0.0; }, {},
                "case\\.par, line 7, columns 1-10: the yield stress 0 of bar 1"},
        Mistake{"slip_zero", [](CaseSpec& c) { withBar(c); c.s1 = 0.0; }, {},
                "case\\.par, line 7, columns 11-20: the bond slip s1 0 of bar 1"},
        Mistake{"peak_bond_negative", [](CaseSpec& c) { withBar(c); c.taumax = -1.0; }, {},
                "columns 21-30: the peak bond stress -1 of bar 1"},
        Mistake{"rslp2_below_one", [](CaseSpec& c) { withBar(c); c.r2 = 0.5; }, {}, "columns 41-50: RSLP2"},
        Mistake{"rslp3_below_rslp2", [](CaseSpec& c) { withBar(c); c.r3 = 0.9; }, {}, "columns 51-60: RSLP3"},
        // an empty range (b1 > b2) that ends the ranges leaves the bar without a bond law
        Mistake{"bar_without_range", withBar, line(".par", 6, "    2    1"),
                "case\\.par, the bar ranges and their properties \\(lines 6-7\\): no range b1\\.\\.b2 sets the "
                "properties of bar 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A member without layers keeps the program's own "ERROR 2" record on the
// console; standard error says what it means.
TEST(RefusedRun, NoLayersIsErrorTwoWithItsReason) {
    CaseSpec c = small("nolay");
    c.nlay = 0;
    const fs::path dir = e2e::freshDir("nolay");
    e2e::writeCase(c, dir);
    const auto run = e2e::runProgram(dir, {"nolay"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console, " ERROR 2\n");
    EXPECT_NE(run.errors.find("nolay.par, line 1, columns 11-20: NLAY = 0 layers"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(dir / "nolay.log"));
}

// A good run's files are not touched by a failing rerun of the same name.
TEST(RefusedRun, AGoodRunsResultsSurviveAFailingRerun) {
    CaseSpec c = small("rerun");
    const fs::path dir = e2e::freshDir("rerun");
    e2e::writeCase(c, dir);
    ASSERT_EQ(e2e::runProgram(dir, {"rerun"}).status, 0);
    std::vector<std::string> before;
    for (const char* ext : kEarlierFiles) before.push_back(e2e::readText(dir / ("rerun" + std::string(ext))));
    ASSERT_FALSE(before[1].empty());  // .dis holds step 1
    replaceLine(dir / "rerun.par", 2, "    100000");
    EXPECT_EQ(e2e::runProgram(dir, {"rerun"}).status, 1);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(e2e::readText(dir / ("rerun" + std::string(kEarlierFiles[i]))), before[i]) << kEarlierFiles[i];
}

}  // namespace
