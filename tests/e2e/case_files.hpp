#pragma once
// Input sets for end-to-end runs, generated from a few numbers: a rectangular
// section of nx x ny elements (nodes row by row from the lower left corner,
// elements row by row), optional bars, one temperature field per time point
// and the group tables.
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct GroupSpec {
    int iplc = 1;                 // time point of placement
    std::vector<int> barCounts;   // bar-count records (bars of the group)
    std::vector<double> E;        // Young's modulus per time point
    std::vector<double> Q;        // joint strength per time point (1e6 = effectively none)
    double spra = 1.0, sprb = 1.0;
    double nu = 0.2;
};

struct BarSpec {
    double x = 0, y = 0, area = 0;
};

struct CaseSpec {
    std::string base = "case";
    int nx = 2, ny = 2;
    double width = 0.2, height = 0.2;
    std::vector<int> elementGroup;  // per element, row by row; empty: all in group 1
    std::vector<BarSpec> bars;
    double alpha = 1.0e-5;
    double Es = 200000.0;
    std::vector<double> times;
    // temperature at time point k (0-based) of the section point (y, z)
    std::function<double(int k, double y, double z)> temperature;
    std::vector<GroupSpec> groups;
    double length = 1.0;
    int nlay = 2;
    int itmax = 20;
    double pkn = 1.0e6, pcd1 = 2.0, pcd2 = 10.0;
    double fy = 400.0, s1 = 0.0006, taumax = 10.0, alpb = 0.4, r2 = 1.0, r3 = 1.67;

    int npt() const { return (nx + 1) * (ny + 1); }
    double nodeY(int n) const { return ((n - 1) % (nx + 1)) * width / nx; }
    double nodeZ(int n) const { return ((n - 1) / (nx + 1)) * height / ny; }
};

// Writes base.cpi, .cm, .bar, .par into dir.
void writeCase(const CaseSpec& c, const std::filesystem::path& dir);

// The default 2 x 2 section without bars, one group of E = 30000 and joint
// strength jointQ at every time point, warming by 5 K per time point from 20 C.
CaseSpec uniformlyWarmedCase(const std::string& base, std::vector<double> times, double jointQ);

// One block of a result file.
struct ResultBlock {
    double time = 0.0;
    std::vector<double> values;
};
std::vector<ResultBlock> readResults(const std::filesystem::path& file);

struct RunResult {
    int status = -1;
    std::string console;  // standard output
    std::string errors;   // standard error: messages, warnings, progress, summary
    std::filesystem::path dir;
};
// A fresh directory below the test's temporary root.
std::filesystem::path freshDir(const std::string& name);
// Runs the binary with the arguments in dir; standard output (stdout.txt) and
// standard error (stderr.txt) captured apart.
RunResult runProgram(const std::filesystem::path& dir, const std::vector<std::string>& args);
// Byte differences of the original file set and the console of two runs
// (empty when identical).
std::string originalFilesDiffer(const std::filesystem::path& a, const std::filesystem::path& b,
                                const std::string& base);
// Writes the case into a fresh directory and runs it; runs it once more with
// the dense reference solver and records a test failure when the two runs
// differ beyond the last printed digit, and once without the extra results,
// recording a failure when the original files or the console differ at all.
RunResult runCase(const CaseSpec& c);

// Every output file and the console of two runs, by the project's compare tool.
struct Comparison {
    bool agree = false;      // no difference beyond one unit in the last printed digit
    bool identical = false;  // identical to the byte and the digit
    bool rounding = false;   // identical or within the last printed digit
    std::string report;
};
Comparison compareRuns(const std::filesystem::path& a, const std::filesystem::path& b, const std::string& base);
std::string readText(const std::filesystem::path& file);

// The warnings about the modelling conventions of one run: every warning on
// standard error is the lateral joint-spring warning of the .par file (when
// lateral) or a low-strength warning of the .cpi naming a lift of lowLifts
// (run summaries may stand beside them), and none reaches the console.
void expectConventionWarnings(const std::string& errors, const std::string& console, const std::string& base,
                              bool lateral, const std::vector<int>& lowLifts);
// The program, the test data, the tools and the examples folders.
std::string programPath();
std::filesystem::path dataDir();
std::filesystem::path toolsDir();
std::filesystem::path examplesDir();
int countOccurrences(const std::string& text, const std::string& what);

}  // namespace e2e
