// The next step's factorisation prepared on a second thread: a member with
// bars whose upper lift is placed in the middle of its history (its moduli
// jump from nothing, its bar is counted a step late, the joint cracks) is
// run with the worker forced on and with it off; every file and the console
// are the same bytes, and every step after the first took the prepared
// factor: the worker's step model foresees the placing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int NTIM = 9;      // 8 steps
constexpr int PLACING = 4;   // the upper lift is placed at time point 4: step 3

e2e::CaseSpec liftedWithBars() {
    e2e::CaseSpec c;
    c.base = "ahead";
    c.nx = 4;
    c.ny = 4;
    c.width = 0.8;
    c.height = 0.8;
    c.nlay = 3;
    c.length = 2.0;
    c.pkn = 1.0e6;
    c.elementGroup.assign(16, 1);
    for (int e = 8; e < 16; ++e) c.elementGroup[static_cast<std::size_t>(e)] = 2;
    c.bars = {{0.1, 0.1, 2e-4}, {0.7, 0.1, 2e-4}, {0.1, 0.7, 2e-4}, {0.7, 0.7, 2e-4}};
    for (int k = 0; k < NTIM; ++k) c.times.push_back(static_cast<double>(k));
    // a warming core, faces that cool: the joint cracks
    c.temperature = [](int k, double y, double z) {
        const double u = y / 0.4 - 1.0, v = z / 0.4 - 1.0;
        return 20.0 + 3.0 * k * (1.0 - 0.6 * (u * u + v * v));
    };
    e2e::GroupSpec lower, upper;
    for (int k = 1; k <= NTIM; ++k) {
        lower.E.push_back(30000.0 * k / (k + 3.0));
        upper.E.push_back(k < PLACING ? 0.0 : 30000.0 * (k - PLACING + 1) / (k - PLACING + 4.0));
        lower.Q.push_back(0.05);
        upper.Q.push_back(0.05);
    }
    lower.barCounts = {2};
    upper.barCounts = {2};
    upper.iplc = PLACING;
    c.groups = {lower, upper};
    return c;
}

e2e::RunResult runWithWorker(const e2e::CaseSpec& c, const std::string& name, const char* mode) {
    const fs::path dir = e2e::freshDir(name);
    e2e::writeCase(c, dir);
    setenv("TS_FACTOR_AHEAD", mode, 1);
    e2e::RunResult r = e2e::runProgram(dir, {c.base});
    unsetenv("TS_FACTOR_AHEAD");
    return r;
}

TEST(FactorAhead, ALiftPlacedMidwayGivesTheSameBytesWithAndWithoutTheWorker) {
    const e2e::CaseSpec c = liftedWithBars();
    const e2e::RunResult on = runWithWorker(c, "ahead-on", "1");
    const e2e::RunResult off = runWithWorker(c, "ahead-off", "0");
    ASSERT_EQ(on.status, 0) << on.errors;
    ASSERT_EQ(off.status, 0) << off.errors;
    EXPECT_EQ(on.console, off.console);
    // the history is not a trivial one: the upper bars come in, the joint cracks
    EXPECT_NE(on.console.find("ipnst=           4"), std::string::npos) << on.console;
    EXPECT_NE(on.console.find("ipnst=           2"), std::string::npos) << on.console;
    const auto withoutRunTime = [](const std::string& text) {
        return std::regex_replace(text, std::regex("run time [0-9.]+ s"), "run time");
    };
    int files = 0;
    for (const auto& f : fs::recursive_directory_iterator(off.dir)) {
        const fs::path file = fs::relative(f.path(), off.dir);
        if (!f.is_regular_file() || file == "stderr.txt") continue;
        ++files;
        ASSERT_TRUE(fs::exists(on.dir / file)) << file;
        EXPECT_EQ(withoutRunTime(e2e::readText(on.dir / file)), withoutRunTime(e2e::readText(f.path()))) << file;
    }
    EXPECT_GT(files, 15);
    EXPECT_NE(on.errors.find("thermstress: 7 of 8 steps took the factorisation prepared on a second thread (7 "
                             "prepared)\n"),
              std::string::npos)
        << on.errors;
    EXPECT_EQ(off.errors.find("prepared on a second thread"), std::string::npos) << off.errors;
}

}  // namespace
