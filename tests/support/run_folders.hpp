#pragma once
// The run folders of a test program: one root per process, removed at the end
// when every test passed and kept for inspection otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

namespace ts::test_support {

class RemoveRunFoldersWhenPassed : public ::testing::Environment {
public:
    // root is asked for at the end, where the folders are.
    explicit RemoveRunFoldersWhenPassed(std::function<std::filesystem::path()> root) : root_(std::move(root)) {}
    void TearDown() override {
        if (::testing::UnitTest::GetInstance()->Passed()) {
            std::error_code ec;
            std::filesystem::remove_all(root_(), ec);
        }
    }

private:
    std::function<std::filesystem::path()> root_;
};

}  // namespace ts::test_support
