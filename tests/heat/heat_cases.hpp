#pragma once
// Input sets for runs of thermheat: a section mesh on a grid of lines, a
// parameter file around it in its fixed columns, and a keyword file; the run
// itself, and its history read back.
#include <filesystem>
#include <string>
#include <vector>

namespace heat_test {

namespace fs = std::filesystem;

struct GridCase {
    std::vector<double> xLines, yLines;  // element rows from the bottom
    std::vector<int> rowLift;            // lift of each element row; empty: all lift 1
    std::vector<double> times;           // time points [days]
    std::vector<int> placingPoint;       // time point of each lift's placing
    int nodes() const { return static_cast<int>(xLines.size() * yLines.size()); }
    double x(int n) const { return xLines[static_cast<std::size_t>(n - 1) % xLines.size()]; }
    double y(int n) const { return yLines[static_cast<std::size_t>(n - 1) / xLines.size()]; }
};

// Writes dir/base.cm and dir/base.cpi (temperatures 0, tables 1.0).
void writeGridCase(const GridCase& c, const fs::path& dir, const std::string& base = "case");
std::vector<double> evenLines(double from, double to, int cells);

fs::path freshDir(const std::string& name);
std::string readText(const fs::path& file);
void writeText(const fs::path& file, const std::string& text);

struct RunResult {
    int status = -1;
    std::string console;  // standard output and error (runApart: standard output alone)
    std::string errors;   // runApart: standard error alone
};
// Runs a program in dir with the arguments.
RunResult runIn(const fs::path& dir, const std::string& program, const std::string& args);
// The same with standard error kept apart from standard output.
RunResult runApart(const fs::path& dir, const std::string& program, const std::string& args);
RunResult runHeat(const fs::path& dir, const std::string& keywordFile = "case.toml");

// Rows of a CSV file with a header line, as numbers.
std::vector<std::vector<double>> readCsv(const fs::path& file);

fs::path examplesDir();
std::string heatProgram();
std::string stressProgram();

}  // namespace heat_test
