// The shipped example, analysed by both solvers of the free block: every
// step converges and the two runs agree to the printed digits.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

TEST(Example, WallCastInThreeLiftsRunsAndBothSolversAgree) {
    const fs::path src = e2e::examplesDir() / "wall";
    fs::path dirs[2] = {e2e::freshDir("wall-sparse"), e2e::freshDir("wall-dense")};
    for (const fs::path& d : dirs)
        for (const char* ext : {".cpi", ".cm", ".bar", ".par"}) fs::copy_file(src / ("wall" + std::string(ext)), d / ("wall" + std::string(ext)));
    const auto sparse = e2e::runProgram(dirs[0], {"wall"});
    const auto dense = e2e::runProgram(dirs[1], {"wall", "--dense"});
    ASSERT_EQ(sparse.status, 0) << sparse.console;
    ASSERT_EQ(dense.status, 0) << dense.console;
    EXPECT_EQ(e2e::countOccurrences(sparse.console, " Day"), 35);
    EXPECT_EQ(e2e::countOccurrences(sparse.console, "NOT CONVERGENCE"), 0);
    // in metres, with a floor of strength before placing: nothing to warn of
    e2e::expectConventionWarnings(sparse.errors, sparse.console, "wall", false, {});
    const auto cmp = e2e::compareRuns(dirs[1], dirs[0], "wall");
    EXPECT_TRUE(cmp.agree) << cmp.report;
}
