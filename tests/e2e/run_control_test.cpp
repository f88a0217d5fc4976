// How a run starts, walks its steps and ends: the step lines, a history
// without steps, result files that start empty, and every way a run stops
// early (with the completed steps kept).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

namespace {

using e2e::CaseSpec;

// The 2 x 2 section warming by 5 K per time point (joint strength 1.0e5).
CaseSpec small(const std::string& base, std::vector<double> times) {
    return e2e::uniformlyWarmedCase(base, times, 1.0e5);
}

TEST(StepLoop, WritesOneDayLinePerStepWithTheStepEndTime) {
    CaseSpec c = small("days", {0.0, 1.5, 4.25});
    const auto run = e2e::runCase(c);
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_NE(run.console.find("\n      1.500 Day\n"), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("\n      4.250 Day\n"), std::string::npos) << run.console;
    EXPECT_EQ(e2e::countOccurrences(run.console, " Day\n"), 2);
    EXPECT_EQ(e2e::readResults(run.dir / "days.dis").size(), 2u);
    EXPECT_TRUE(fs::exists(run.dir / "test"));
}

TEST(StepLoop, ASingleTimePointSolvesNoStepAndLeavesEmptyResultFiles) {
    CaseSpec c = small("single", {0.0});
    const fs::path dir = e2e::freshDir(c.base);
    e2e::writeCase(c, dir);
    // result files of an earlier run with the same base name must not survive
    for (const char* ext : {".dis", ".scs", ".sss", ".nod"}) std::ofstream(dir / ("single" + std::string(ext))) << "old\n";
    const auto run = e2e::runProgram(dir, {"single"});
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(e2e::countOccurrences(run.console, " Day"), 0);
    for (const char* ext : {".dis", ".scs", ".sss", ".nod", ".ele", ".pra"})
        EXPECT_EQ(fs::file_size(dir / ("single" + std::string(ext))), 0u) << ext;
    EXPECT_TRUE(fs::exists(dir / "test"));
    EXPECT_EQ(e2e::readText(dir / "single.tpe").substr(0, 21), "    0     0.000    9\n");
}

TEST(Stops, WithoutABaseNameOrWithAnUnknownOptionTheProgramSaysHowToCallIt) {
    struct Call {
        std::vector<std::string> args;
        const char* problem;
    };
    const Call calls[] = {{{}, "no base name given"},
                          {{"sq9", "--fast"}, "unknown option --fast"},
                          {{"sq9", "--dense=yes"}, "option --dense takes no value"},
                          {{"sq9", "other"}, "more than one base name: sq9 and other"}};
    for (const Call& c : calls) {
        const fs::path dir = e2e::freshDir("usage");
        const auto run = e2e::runProgram(dir, c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.problem), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("usage: thermstress BASENAME [--dense]"), std::string::npos) << run.errors;
        EXPECT_EQ(run.console, "");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // the captures
    }
}

}  // namespace
