#pragma once
// A fresh empty folder of its own (mkdtemp), so that test programs run side by
// side never share a path; removed with its content at the end of its scope,
// or kept for a look when asked to and the test has failed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace ts::test_support {

enum class WhenFailed { Remove, Keep };

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "ts_", WhenFailed whenFailed = WhenFailed::Remove)
        : whenFailed_(whenFailed) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << tmpl;
        path_ = tmpl;
    }
    ~TempDir() {
        if (whenFailed_ == WhenFailed::Keep && ::testing::Test::HasFailure()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    WhenFailed whenFailed_;
    std::filesystem::path path_;
};

}  // namespace ts::test_support
