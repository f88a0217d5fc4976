// An index out of its array is a fault of the program: the run ends as an
// internal error naming the index, the extent and the line that used it,
// with every open file flushed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/records.hpp"
#include "model/arrays.hpp"
#include "support/temp_dir.hpp"

namespace ts {
namespace {

int readOne(const Vec<int, 5>& v, int i) { return v(i); }
double readTwo(const Mat<double, 3, 4>& m, int i, int j) { return m(i, j); }

// the record goes to standard output; a death test matches standard error
void stdoutToStderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

TEST(IndexFault, NamesIndexExtentAndPlaceAndEndsWithStatusThree) {
    Vec<int, 5> v;
    Mat<double, 3, 4> m;
    EXPECT_EQ(readOne(v, 5), 0);
    EXPECT_EXIT((stdoutToStderr(), readOne(v, 6)), ::testing::ExitedWithCode(3),
                "INTERNAL ERROR: index \\(6\\) outside the array of 5 entries indexed from 1, used in readOne at "
                ".*arrays_test\\.cpp:[0-9]+");
    EXPECT_EXIT((stdoutToStderr(), readTwo(m, 2, 0)), ::testing::ExitedWithCode(3),
                "index \\(2, 0\\) outside the array of 3 x 4 entries");
}

TEST(IndexFault, FlushesEveryOpenFileFirst) {
    const test_support::TempDir dir("ts_index_fault_");
    const std::string path = (dir / "flushed.txt").string();
    const auto writeThenFault = [&path] {
        stdoutToStderr();
        auto f = io::OutputFile::create(path);
        f->write("A", {std::string("written before the fault")});
        Vec<int, 5> v;
        readOne(v, 6);
    };
    EXPECT_EXIT(writeThenFault(), ::testing::ExitedWithCode(3), "INTERNAL ERROR");
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "written before the fault\n");
}

}  // namespace
}  // namespace ts
