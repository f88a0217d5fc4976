// The three small reference input sets, with every file a correct run writes:
// text files must agree to the byte, result files and the console to the
// printed digits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

namespace {

class ReferenceRun : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceRun, MatchesEveryFileOfTheReference) {
    const std::string base = GetParam();
    const fs::path ref = e2e::dataDir() / "reference" / base;
    const fs::path dir = e2e::freshDir("ref-" + base);
    for (const char* ext : {".cpi", ".cm", ".bar", ".par"}) fs::copy_file(ref / (base + ext), dir / (base + ext));
    const auto run = e2e::runProgram(dir, {base});
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_TRUE(fs::exists(dir / "test"));

    const std::string cmd = "python3 '" + e2e::toolsDir().string() + "/compare.py' '" + ref.string() +
                            "' '" + dir.string() + "' " + base + " > '" + (dir / "compare.txt").string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string report = e2e::readText(dir / "compare.txt");
    EXPECT_EQ(status, 0) << report;
    // every text file identical, every number within its last printed digit
    EXPECT_NE(report.find("verdict=IDENTICAL"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Sets, ReferenceRun, ::testing::Values("sq9", "sq9free", "bars2g"));

}  // namespace
