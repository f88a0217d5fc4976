// Two runs in one process share nothing: the second run of an input set
// writes the same files and console, byte for byte, as the first (the
// end-to-end tests hold both against the reference run).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run/entry.hpp"
#include "support/console_capture.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

fs::path dataDir() {
    const char* d = std::getenv("TS_DATA");
    return d ? fs::path(d) : fs::path("tests/data");
}

// Runs the program in a fresh copy of the input files of a reference set;
// returns the console.
std::string runIn(const fs::path& dir, const std::string& base) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* ext : {".cpi", ".cm", ".bar", ".par"})
        fs::copy_file(dataDir() / "reference" / base / (base + ext), dir / (base + ext));
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    std::string name = base;
    char prog[] = "thermstress";
    char* argv[] = {prog, name.data(), nullptr};
    int status = -1;
    const std::string out = ts::test_support::console([&] { status = ts::runMain(2, argv); });
    fs::current_path(here);
    EXPECT_EQ(status, 0);
    return out;
}

TEST(TwoRuns, InOneProcessGiveIdenticalFilesAndConsole) {
    const std::string base = "bars2g";  // bars, bond, groups placed late: every family's history
    const ts::test_support::TempDir root("ts_two_runs_", ts::test_support::WhenFailed::Keep);
    const std::string first = runIn(root / "first", base);
    const std::string second = runIn(root / "second", base);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("CONV,ITER,MMM="), std::string::npos);
    for (const char* ext : {".dis", ".scs", ".sss", ".log", ".nod", ".ele", ".pra", ".tpe"}) {
        const std::string a = ts::test_support::readText(root / "first" / (base + ext));
        EXPECT_FALSE(a.empty()) << ext;
        EXPECT_EQ(a, ts::test_support::readText(root / "second" / (base + ext))) << ext;
    }
}

}  // namespace
