#include "heat/heat_cases.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/run_folders.hpp"

namespace heat_test {

namespace {

std::string fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}
std::string fmtI(const char* f, long v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

}  // namespace

std::vector<double> evenLines(double from, double to, int cells) {
    std::vector<double> v;
    for (int i = 0; i <= cells; ++i) v.push_back(from + (to - from) * i / cells);
    return v;
}

void writeGridCase(const GridCase& c, const fs::path& dir, const std::string& base) {
    const int nx = static_cast<int>(c.xLines.size()) - 1, ny = static_cast<int>(c.yLines.size()) - 1;
    const int npt = c.nodes(), nel = nx * ny;
    const int ngrp = static_cast<int>(c.placingPoint.size()), ntim = static_cast<int>(c.times.size());
    auto lift = [&](int row) { return c.rowLift.empty() ? 1 : c.rowLift[static_cast<std::size_t>(row)]; };
    std::ostringstream cm;
    cm << "GRID SECTION\nnodes, elements\n" << fmtI("%5ld", npt) << fmtI("%5ld", nel) << "\n";
    for (int n = 1; n <= npt; ++n) cm << fmtI("%10ld", n) << fmt("%10.4f", c.x(n)) << fmt("%10.4f", c.y(n)) << "\n";
    int e = 0;
    // elements lift by lift, row by row
    for (int g = 1; g <= ngrp; ++g) {
        for (int j = 0; j < ny; ++j) {
            if (lift(j) != g) continue;
            for (int i = 0; i < nx; ++i) {
                const int n1 = j * (nx + 1) + i + 1;
                cm << fmtI("%10ld", ++e) << fmtI("%10ld", n1) << fmtI("%10ld", n1 + 1) << fmtI("%10ld", n1 + nx + 2)
                   << fmtI("%10ld", n1 + nx + 1) << fmtI("%10ld", g) << "\n";
            }
        }
    }
    writeText(dir / (base + ".cm"), cm.str());

    std::ostringstream p;
    p << "GRID CASE\ntitle 2\ntitle 3\ntitle 4\n";
    auto count = [&](const char* label, int v) { p << label << std::string(22 - std::string(label).size(), ' ') << fmtI("%5ld", v) << "\n"; };
    count("NPT", npt);
    count("NELH", nel);
    count("NSS", 0);
    count("NSKP", 0);
    count("-", 0);
    count("NGRP", ngrp);
    count("-", 0);
    count("-", 0);
    count("NTIM", ntim);
    p << "ALPHA                 " << fmt("%10.3E", 1e-5) << "\n\n\nES                    200000.000\n\n\n\n\n";
    for (int n = 1; n <= npt; ++n) p << "node " << n << "\n";
    p << "\nELEMENTS\n\n";
    for (int k = 1; k <= nel; ++k) p << "elem " << k << "\n";
    p << "\nBARS\n\n";
    p << "\nLIFTS\n\n";
    for (int g = 1; g <= ngrp; ++g)
        p << "LIFT" << std::string(21, ' ') << fmtI("%5ld", 0) << fmtI("%5ld", 0) << std::string(10, ' ')
          << fmtI("%5ld", c.placingPoint[static_cast<std::size_t>(g - 1)]) << "\n";
    for (int g = 1; g <= ngrp; ++g) p << "LIFT " << g << "\n  remarks\n";
    p << "\nREMARKS\n\n";
    for (int g = 1; g <= ngrp; ++g) p << "BAR COUNTS " << g << "\n  none\n";
    p << "\nTIME POINTS\n\n";
    for (int k = 1; k <= ntim; ++k) p << fmtI("%5ld", k) << fmt("%10.3f", c.times[static_cast<std::size_t>(k - 1)]) << "\n";
    p << "TEMPERATURES\n\n";
    for (int k = 1; k <= ntim; ++k) {
        p << "time point " << k << "\n";
        for (int n = 1; n <= npt; ++n) p << fmt("%8.2f", 0.0) << ((n % 10 == 0 || n == npt) ? "\n" : "");
    }
    p << "STRENGTH\n\n";
    for (int g = 1; g <= ngrp; ++g) {
        p << "LIFT " << g << "\n     fc        ft\n";
        for (int k = 1; k <= ntim; ++k) p << "     " << fmt("%10.3f", 1.0) << fmt("%10.3f", 1.0) << "  keep me\n";
    }
    p << "MODULUS\n\n";
    for (int g = 1; g <= ngrp; ++g) {
        p << "LIFT " << g << "\n     E\n";
        for (int k = 1; k <= ntim; ++k) p << "     " << fmt("%10.3f", 1.0) << "\n";
    }
    p << "\nLOAD FACTORS\n\n";
    for (int g = 1; g <= ngrp; ++g) p << fmtI("%5ld", g) << fmt("%10.3f", 1.0) << fmt("%10.3f", 1.0) << "\n";
    writeText(dir / (base + ".cpi"), p.str());
}

namespace {

fs::path runRoot() { return fs::temp_directory_path() / ("thermheat-tests-" + std::to_string(::getpid())); }

[[maybe_unused]] ::testing::Environment* const removeRunFolders =
    ::testing::AddGlobalTestEnvironment(new ts::test_support::RemoveRunFoldersWhenPassed(runRoot));

}  // namespace

fs::path freshDir(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path d = runRoot() / (std::string(info->test_suite_name()) + "." + info->name() + "." + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

namespace {

// Runs a shell command; its standard output is the console.
RunResult runCommand(const std::string& cmd) {
    RunResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.console.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

RunResult runIn(const fs::path& dir, const std::string& program, const std::string& args) {
    return runCommand("cd '" + dir.string() + "' && '" + program + "' " + args + " 2>&1");
}

RunResult runApart(const fs::path& dir, const std::string& program, const std::string& args) {
    // beside dir, not in it: the tests look for files a run leaves in dir
    const fs::path errors = dir.string() + ".stderr";
    RunResult r = runCommand("cd '" + dir.string() + "' && '" + program + "' " + args + " 2>'" + errors.string() + "'");
    r.errors = readText(errors);
    fs::remove(errors);
    return r;
}

RunResult runHeat(const fs::path& dir, const std::string& keywordFile) { return runIn(dir, heatProgram(), keywordFile); }

std::vector<std::vector<double>> readCsv(const fs::path& file) {
    std::istringstream in(readText(file));
    std::string line;
    std::getline(in, line);  // header
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::istringstream fields(line);
        std::string f;
        while (std::getline(fields, f, ',')) row.push_back(std::stod(f));
        rows.push_back(row);
    }
    return rows;
}

fs::path examplesDir() { return TS_EXAMPLES_DIR; }
std::string heatProgram() { return TS_HEAT_BIN; }
std::string stressProgram() { return TS_STRESS_BIN; }

}  // namespace heat_test
