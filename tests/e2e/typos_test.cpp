// Numbers that are surely typing slips, run end to end: each is named on
// standard error with its file, line, columns and what it was read as, and
// the run goes on; the valid inputs of the tests and the shipped example give
// none of these messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

namespace {

using e2e::CaseSpec;
using e2e::GroupSpec;

// What every message of this kind says, to look for in runs that must give none.
const char* const kTypoPhrases[] = {
    "has a sign inside the number",  "the expansion coefficient ALPHA0", "the member length THK",
    "the coordinate XS(",            "the coordinate YS(",               "the bar position B",
    "the bars' modulus ES",          "the modulus ETAB(",                "the largest modulus of lift",
    "a magnitude of 1e+20 or more",
};

// A member in metres and MPa, 0.2 x 0.2 m in 2 x 2 elements, one bar, one
// lift placed at time point 1, three time points.
CaseSpec member(const std::string& base) {
    CaseSpec c;
    c.base = base;
    c.times = {0.0, 1.0, 2.0};
    c.temperature = [](int k, double, double z) { return 20.0 + 5.0 * k + 10.0 * z; };
    c.bars = {{0.05, 0.05, 1.0e-4}};
    GroupSpec g;
    g.barCounts = {1};
    g.E.assign(3, 30000.0);
    g.Q.assign(3, 2.0);
    c.groups = {g};
    return c;
}

std::vector<std::string> fileLines(const fs::path& file) {
    std::vector<std::string> v;
    std::istringstream in(e2e::readText(file));
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// One field typed over: line counted from the start (1 = first) or, when
// negative, from the end (-1 = last); columns 1-based, as the messages give them.
struct Edit {
    std::string ext;
    int line;
    int firstColumn, lastColumn;
    std::string text;
};

// Writes the text right-justified into the columns; returns the line's number.
int applyEdit(const fs::path& dir, const std::string& base, const Edit& e) {
    const fs::path file = dir / (base + e.ext);
    std::vector<std::string> lines = fileLines(file);
    const int n = e.line > 0 ? e.line : static_cast<int>(lines.size()) + 1 + e.line;
    std::string& l = lines.at(static_cast<std::size_t>(n - 1));
    const auto width = static_cast<std::size_t>(e.lastColumn - e.firstColumn + 1);
    if (l.size() < static_cast<std::size_t>(e.lastColumn)) l.resize(static_cast<std::size_t>(e.lastColumn), ' ');
    l.replace(static_cast<std::size_t>(e.firstColumn - 1), width, std::string(width - e.text.size(), ' ') + e.text);
    std::ofstream out(file, std::ios::binary);
    for (const std::string& s : lines) out << s << '\n';
    return n;
}

TEST(Typos, EachSlipIsNamedWithItsFieldAndWhatItWasReadAs) {
    // The .cpi of the member: ALPHA0 on line 14 and ES on line 17 (columns
    // 23-32); from the end: the load factors, 3 lines, ETAB(1, 1..3), 4
    // lines, then the lines of PTAB (6-15) and QTAB (16-25) of time points 1..3.
    struct Case {
        const char* name;
        Edit edit;
        std::vector<std::string> expected;  // after "WARNING in <file>, line <n>, columns <a>-<b>: "
        std::vector<Edit> alongside = {};   // further fields typed with it, named by no message checked
    };
    const Case cases[] = {
        {"temperature in the expansion field", {".cpi", 14, 23, 32, "22.89"},
         {"the expansion coefficient ALPHA0 \"22.89\" reads as 22.89, outside 1e-07 ... 0.0001 per degree"}},
        {"sign for a point in the expansion field", {".cpi", 14, 23, 32, "0-00001"},
         {"\"0-00001\" has a sign inside the number, which is read as an exponent without its letter: it reads as 0;",
          "the expansion coefficient ALPHA0 \"0-00001\" reads as 0, outside"}},
        {"sign exponent giving a plausible modulus", {".cpi", 17, 23, 32, "2.1+5"},
         {"\"2.1+5\" has a sign inside the number, which is read as an exponent without its letter: it reads as "
          "210000;"}},
        {"bar modulus in kPa", {".cpi", 17, 23, 32, "2.1E8"},
         {"the bars' modulus ES \"2.1E8\" reads as 2.1e+08, outside 10 ... 1e+06 (MPa"}},
        {"member length in mm with the section in m", {".par", 1, 1, 10, "2500."},
         {"the member length THK \"2500.\" reads as 2500, more than 10000 times the section's size 0.2"}},
        {"member length far below the section", {".par", 1, 1, 10, "0.00001"},
         {"the member length THK \"0.00001\" reads as 1e-05, less than 1/10000 of the section's size 0.2"}},
        {"sign for a point in a bar position", {".bar", 1, 6, 15, "5.-6"},
         {"\"5.-6\" has a sign inside the number, which is read as an exponent without its letter: it reads as 5e-06",
          "the bar position BX(1) \"5.-6\" reads as 5e-06, less than 1/10000 of the section's size 0.2"}},
        {"placed lift modulus back to 0", {".cpi", -5, 6, 15, "0."},
         {"the modulus ETAB(1, 3) \"0.\" reads as 0, although lift 1 was placed at time point 1 and had a modulus "
          "of 30000 at time point 1 (0 stands for a lift not yet placed"}},
        {"modulus in kPa", {".cpi", -6, 6, 15, "3.0E7"},
         {"the modulus ETAB(1, 2) \"3.0E7\" reads as 3e+07, outside 10 ... 1e+06"}},
        {"huge value in a field that is no strength", {".cpi", -12, 6, 15, "1.E25"},
         {"the field \"1.E25\" reads as 1e+25, a magnitude of 1e+20 or more"}},
        // a joint strength without limit is written so: no message
        {"strength without limit", {".cpi", -12, 16, 25, "1.E20"}, {}},
        {"no slip", {".cpi", 14, 23, 32, "0.00001"}, {}},
        // the lowest row of nodes (1-3, lines 4-6 of the .cm) lifted by a sign for a point: the
        // section stays made of rectangles
        {"sign for a point in a coordinate", {".cm", 4, 21, 30, "1.-6"},
         {"\"1.-6\" has a sign inside the number, which is read as an exponent without its letter: it reads as 1e-06",
          "the coordinate YS(1) \"1.-6\" reads as 1e-06, less than 1/10000 of the section's size 0.2"},
         {{".cm", 5, 21, 30, "1.-6"}, {".cm", 6, 21, 30, "1.-6"}}},
    };
    for (const Case& tc : cases) {
        const CaseSpec c = member("typo");
        const fs::path dir = e2e::freshDir(std::string("typo-") + tc.name);
        e2e::writeCase(c, dir);
        const int line = applyEdit(dir, c.base, tc.edit);
        for (const Edit& e : tc.alongside) applyEdit(dir, c.base, e);
        const e2e::RunResult r = e2e::runProgram(dir, {c.base});
        const std::string at = c.base + tc.edit.ext + ", line " + std::to_string(line) + ", columns " +
                               std::to_string(tc.edit.firstColumn) + "-" + std::to_string(tc.edit.lastColumn) + ": ";
        for (const std::string& e : tc.expected) {
            EXPECT_NE(r.errors.find("WARNING in " + at + e), std::string::npos)
                << tc.name << ": expected\n  " << at << e << "\nin\n" << r.errors;
        }
        if (tc.expected.empty()) {
            for (const char* phrase : kTypoPhrases)
                EXPECT_EQ(r.errors.find(phrase), std::string::npos) << tc.name << ": " << phrase << "\n" << r.errors;
        }
        // warnings only: the console names none of them
        EXPECT_EQ(r.console.find("WARNING"), std::string::npos) << tc.name;
    }
}

TEST(Typos, ValidInputsOfTheTestsAndTheExampleGiveNone) {
    const fs::path data = e2e::dataDir();
    const std::vector<fs::path> sets = {
        data / "reference" / "sq9" / "sq9",       data / "reference" / "sq9free" / "sq9free",
        data / "reference" / "bars2g" / "bars2g", data / "input" / "reopening" / "reopen",
        data / "input" / "reopening" / "reopenbars", e2e::examplesDir() / "wall" / "wall",
    };
    for (const fs::path& set : sets) {
        const std::string base = set.filename().string();
        const fs::path dir = e2e::freshDir("typo-valid-" + base);
        for (const auto& f : fs::directory_iterator(set.parent_path())) {
            if (f.path().stem() == base && f.is_regular_file()) fs::copy_file(f.path(), dir / f.path().filename());
        }
        const e2e::RunResult r = e2e::runProgram(dir, {base, "--quiet"});
        EXPECT_EQ(r.status, 0) << base << "\n" << r.errors;
        for (const char* phrase : kTypoPhrases)
            EXPECT_EQ(r.errors.find(phrase), std::string::npos) << base << ": " << phrase << "\n" << r.errors;
    }
}

}  // namespace
