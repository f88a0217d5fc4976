#pragma once
// Helpers shared by the record-library tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.hpp"

// fatalStop writes its record to standard output, while a death test matches
// standard error: the dying child points the one at the other first.  The
// statement comes last so that it may hold commas.
#define EXPECT_FATAL(pattern, ...)                                                    \
    EXPECT_EXIT(::ts::io::testing::withStdoutOnStderr([&] { __VA_ARGS__; }),           \
                ::testing::ExitedWithCode(1), pattern)

namespace ts::io::testing {

template <class F>
void withStdoutOnStderr(F f) {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    f();
}

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh directory per test, so that files of earlier runs do not mislead.
inline ts::test_support::TempDir freshDir(const std::string& name) {
    return ts::test_support::TempDir("ts_io_" + name + "_");
}

}  // namespace ts::io::testing
