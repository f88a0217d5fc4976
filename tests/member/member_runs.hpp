#pragma once
// Runs of thermrun (and thermstress) on member files written by the tests,
// and the classic files they leave read back.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.hpp"

namespace member_test {

namespace fs = std::filesystem;
using ts::test_support::readText;
using ts::test_support::writeText;

struct RunResult {
    int status = -1;
    std::string out, err;  // standard output and error
};

// Runs program with the arguments in dir.
RunResult runIn(const fs::path& dir, const std::string& program, const std::string& args);
RunResult thermrun(const fs::path& dir, const std::string& args);
std::string thermstressProgram();
fs::path examplesDir();

std::vector<std::string> lines(const std::string& text);

// The section mesh file and the bar file read back.
struct Mesh {
    std::vector<double> x, y;                    // node i at index i - 1
    std::vector<std::array<int, 5>> element;     // four corners and the lift
    std::vector<std::array<double, 3>> bar;      // x, y, area
};
Mesh readMesh(const fs::path& cm, const fs::path& bar);

// The numbers of a fixed-column result file's records (the .scs of a step ...).
std::vector<double> numbers(const std::string& text);

}  // namespace member_test
