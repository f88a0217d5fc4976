// The three small reference input sets, with every file a correct run writes:
// text files must agree to the byte, result files and the console to the
// printed digits.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

namespace {

struct Mode {
    const char* base;
    bool dense;
};

class ReferenceRun : public ::testing::TestWithParam<Mode> {};

TEST_P(ReferenceRun, MatchesEveryFileOfTheReference) {
    const std::string base = GetParam().base;
    const bool dense = GetParam().dense;
    const fs::path ref = e2e::dataDir() / "reference" / base;
    const fs::path dir = e2e::freshDir("ref-" + base + (dense ? "-dense" : ""));
    for (const char* ext : {".cpi", ".cm", ".bar", ".par"}) fs::copy_file(ref / (base + ext), dir / (base + ext));
    std::vector<std::string> args{base};
    if (dense) args.push_back("--dense");
    const auto run = e2e::runProgram(dir, args);
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_TRUE(fs::exists(dir / "test"));

    const auto cmp = e2e::compareRuns(ref, dir, base);
    // text files identical to the byte, numbers within their last printed digit
    EXPECT_TRUE(cmp.agree) << cmp.report;
    // the dense solver reproduces the reference to the digit
    if (dense) {
        EXPECT_TRUE(cmp.identical) << cmp.report;
    } else {
        // the sets are in millimetres: the lateral joint springs prop the section
        e2e::expectConventionWarnings(run.errors, run.console, base, true, {});
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, ReferenceRun,
                         ::testing::Values(Mode{"sq9", false}, Mode{"sq9free", false}, Mode{"bars2g", false},
                                           Mode{"sq9", true}, Mode{"sq9free", true}, Mode{"bars2g", true}),
                         [](const auto& info) {
                             return std::string(info.param.base) + (info.param.dense ? "_dense" : "_sparse");
                         });

}  // namespace
