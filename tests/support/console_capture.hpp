#pragma once
// The console around a call in a test: what it wrote, or how it stopped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "io/records.hpp"

// fatalStop writes its record to standard output, while a death test matches
// standard error: the dying child points the one at the other first.
#define EXPECT_STOPS_WITH(pattern, ...)                                                 \
    EXPECT_EXIT(::ts::test_support::stdoutOnStderr([&] { __VA_ARGS__; }),                \
                ::testing::ExitedWithCode(1), pattern)

namespace ts::test_support {

inline void stdoutOnStderr(const std::function<void()>& f) {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    f();
}

// Runs f with the console captured; returns what it wrote.
template <class Fn>
std::string console(Fn f) {
    ::testing::internal::CaptureStdout();
    f();
    io::OutputFile::console().flush();
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace ts::test_support
