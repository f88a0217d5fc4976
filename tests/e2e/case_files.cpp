/*
 * Turns a CaseSpec into the four fixed-column input files of the program, runs the binary on them
 * in a folder of its own, and reads back or compares what it leaves. writeCase fills an existing
 * folder, runProgram starts the program there through the shell, and readResults parses a result
 * file into blocks. runCase chains these steps three times, for a normal run, a dense run and one
 * without extras, and reports disagreement as test failures. Run folders lie below one root per
 * test process, which freshDir clears name by name.
 */
#include "e2e/case_files.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "io/records.hpp"
#include "support/run_folders.hpp"

namespace e2e {

namespace fs = std::filesystem;
using ts::io::OutputFile;
using V = long long;

namespace {

// Writes n filler records. Their number matters rather than their text, because later blocks are
// located by the line counts before them; n = 0, as for a section without bars, writes nothing.
void skipLines(OutputFile& f, int n, const std::string& text) {
    for (int i = 0; i < n; ++i) f.write("A", {text});
}

void writeParameterFile(const CaseSpec& c, const fs::path& file) {
    auto f = OutputFile::create(file.string());
    const int ntim = static_cast<int>(c.times.size());
    const int ngrp = static_cast<int>(c.groups.size());
    const int nss = static_cast<int>(c.bars.size());
    const int nel = c.nx * c.ny;
    skipLines(*f, 4, "generated test case");
    for (int v : {c.npt(), nel, nss, 1, 0, ngrp, 0, 0, ntim}) f->write("'COUNT                 ',I5", {V(v)});
    f->write("'ALPHA0                ',E10.3", {c.alpha});
    skipLines(*f, 2, "skip");
    f->write("'ES                    ',F10.3", {c.Es});
    skipLines(*f, 4, "skip");
    skipLines(*f, c.npt(), "node");
    skipLines(*f, 3, "sep");
    skipLines(*f, nel, "element");
    skipLines(*f, 3, "sep");
    skipLines(*f, nss, "bar");
    skipLines(*f, 3, "sep");
    for (const auto& g : c.groups)
        f->write("'GROUP',20X,2I5,10X,I5", {V(0), V(g.barCounts.size()), V(g.iplc)});
    for (int g = 0; g < ngrp; ++g) skipLines(*f, 2, "group head");
    skipLines(*f, 3, "sep");
    skipLines(*f, 1, "nskp");
    for (const auto& g : c.groups) {
        skipLines(*f, 2, "bars head");
        for (int n : g.barCounts) f->write("'nbg',7X,I5", {V(n)});
    }
    skipLines(*f, 3, "sep");
    for (int k = 0; k < ntim; ++k) f->write("I5,F10.3", {V(k + 1), c.times[k]});
    skipLines(*f, 2, "sep");
    for (int k = 0; k < ntim; ++k) {
        skipLines(*f, 1, "temperatures");
        std::vector<ts::io::Value> t;
        // Nodes are numbered from 1 but time points from 0 here. Two decimals survive the F8.2
        // field, so finer temperature differences are lost.
        for (int n = 1; n <= c.npt(); ++n) t.emplace_back(c.temperature(k, c.nodeY(n), c.nodeZ(n)));
        f->write("10F8.2", t);
    }
    skipLines(*f, 2, "sep");
    for (const auto& g : c.groups) {
        skipLines(*f, 2, "P/Q head");
        // at() throws when a group's table is shorter than the list of times, so a badly built
        // case fails here instead of writing a shifted block.
        for (int k = 0; k < ntim; ++k) f->write("I5,2F10.3", {V(k + 1), 1.0, g.Q.at(k)});
    }
    skipLines(*f, 2, "sep");
    for (const auto& g : c.groups) {
        skipLines(*f, 2, "E head");
        for (int k = 0; k < ntim; ++k) f->write("I5,F10.3", {V(k + 1), g.E.at(k)});
    }
    skipLines(*f, 3, "sep");
    for (const auto& g : c.groups) f->write("I5,2F10.3", {V(1), g.spra, g.sprb});
}

void writeSectionMesh(const CaseSpec& c, const fs::path& file) {
    auto f = OutputFile::create(file.string());
    skipLines(*f, 2, "section mesh");
    const int nel = c.nx * c.ny;
    f->write("2I5", {V(c.npt()), V(nel)});
    for (int n = 1; n <= c.npt(); ++n) f->write("I10,2F10.5", {V(n), c.nodeY(n), c.nodeZ(n)});
    for (int j = 0; j < c.ny; ++j) {
        for (int i = 0; i < c.nx; ++i) {
            const int k = j * c.nx + i + 1;
            // n1 is the lower left node, and the corners run counterclockwise. With nx = 2, the
            // element at j = 1, i = 0 is k = 3 with n1 = 4 and the nodes 4, 5, 8, 7.
            const int n1 = j * (c.nx + 1) + i + 1;
            // A non-empty elementGroup needs one entry for each element, since this index is
            // unchecked.
            const int g = c.elementGroup.empty() ? 1 : c.elementGroup[k - 1];
            f->write("6I10", {V(k), V(n1), V(n1 + 1), V(n1 + c.nx + 2), V(n1 + c.nx + 1), V(g)});
        }
    }
}

void writeBarFile(const CaseSpec& c, const fs::path& file) {
    auto f = OutputFile::create(file.string());
    for (std::size_t b = 0; b < c.bars.size(); ++b)
        f->write("I5,2F10.5,F10.6", {V(b + 1), c.bars[b].x, c.bars[b].y, c.bars[b].area});
}

void writeExtrusionFile(const CaseSpec& c, const fs::path& file) {
    auto f = OutputFile::create(file.string());
    // Tests patch this line by column: the length in 1-10, the layer count in 11-20.
    f->write("F10.3,I10", {c.length, V(c.nlay)});
    f->write("I10", {V(c.itmax)});
    f->write("E14.6,',',F10.3,',',F10.3", {c.pkn, c.pcd1, c.pcd2});
    f->write("2I5", {V(1), V(c.groups.size())});
    // One value is written for the whole file, taken from the first group; nu of later groups has
    // no effect.
    f->write("F10.3", {c.groups.empty() ? 0.2 : c.groups[0].nu});
    f->write("2I5", {V(1), V(c.bars.size())});
    f->write("F10.3,F10.6,4F10.3", {c.fy, c.s1, c.taumax, c.alpb, c.r2, c.r3});
}

}  // namespace

// Temperatures run 20, 25, 30 and so on. E and Q are sized to the times given here, so a caller
// that changes the times afterwards must assign both tables again.
CaseSpec uniformlyWarmedCase(const std::string& base, std::vector<double> times, double jointQ) {
    CaseSpec c;
    c.base = base;
    c.times = times;
    c.temperature = [](int k, double, double) { return 20.0 + 5.0 * k; };
    GroupSpec g;
    g.E.assign(times.size(), 30000.0);
    g.Q.assign(times.size(), jointQ);
    c.groups = {g};
    return c;
}

void writeCase(const CaseSpec& c, const fs::path& dir) {
    writeParameterFile(c, dir / (c.base + ".cpi"));
    writeSectionMesh(c, dir / (c.base + ".cm"));
    writeBarFile(c, dir / (c.base + ".bar"));
    writeExtrusionFile(c, dir / (c.base + ".par"));
}

// A file that cannot be opened gives an empty list. Value lines are cut into 12-character fields,
// so 36 characters give three values, and a shorter remainder is ignored.
std::vector<ResultBlock> readResults(const fs::path& file) {
    std::ifstream in(file);
    std::vector<ResultBlock> blocks;
    std::string line;
    while (std::getline(in, line)) {
        // a time record is a single F10.3 field; value lines hold E12.3 fields
        if (line.size() == 10 && line.find('E') == std::string::npos) {
            blocks.push_back({std::stod(line), {}});
            continue;
        }
        if (blocks.empty()) throw std::runtime_error("value line before a time record in " + file.string());
        for (std::size_t p = 0; p + 12 <= line.size(); p += 12)
            blocks.back().values.push_back(std::stod(line.substr(p, 12)));
    }
    return blocks;
}

namespace {

// The process id keeps test programs running at the same time out of each other's folders.
fs::path runRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp ? tmp : "/tmp") / ("thermstress-e2e-" + std::to_string(::getpid()));
}

// Registered during static initialisation, ahead of the test run. GoogleTest takes ownership of
// the environment, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const removeRunFolders =
    ::testing::AddGlobalTestEnvironment(new ts::test_support::RemoveRunFoldersWhenPassed(runRoot));

}  // namespace

// A second call with the same name deletes the first folder's contents; runs to be compared need
// different names.
fs::path freshDir(const std::string& name) {
    fs::path dir = runRoot() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

RunResult runProgram(const fs::path& dir, const std::vector<std::string>& args) {
    std::string cmd = "cd '" + dir.string() + "' && '" + programPath() + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    // Both streams land in the run folder, and input from /dev/null keeps the program from waiting
    // on a terminal.
    cmd += " > stdout.txt 2> stderr.txt < /dev/null";
    const int raw = std::system(cmd.c_str());
    RunResult r;
    // std::system returns a wait status, not the exit code itself; -1 marks a shell that did not
    // exit normally.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.console = readText(dir / "stdout.txt");
    r.errors = readText(dir / "stderr.txt");
    r.dir = dir;
    return r;
}

// Files missing on both sides read as empty text and count as equal. stderr.txt is left out
// because its summary holds the run time, which varies.
std::string originalFilesDiffer(const fs::path& a, const fs::path& b, const std::string& base) {
    std::string report;
    for (const char* ext : {".log", ".dis", ".scs", ".sss", ".nod", ".ele", ".pra", ".tpe"}) {
        const std::string name = base + ext;
        if (readText(a / name) != readText(b / name)) report += name + " differs\n";
    }
    for (const char* name : {"stdout.txt", "test"})
        if (readText(a / name) != readText(b / name)) report += std::string(name) + " differs\n";
    return report;
}

// ADD_FAILURE does not end the function, so all three runs take place and the caller still gets
// the first one. The folders differ but the base name stays the same, so output files pair up by
// name.
RunResult runCase(const CaseSpec& c) {
    fs::path dir = freshDir(c.base);
    writeCase(c, dir);
    RunResult r = runProgram(dir, {c.base});
    // The dense reference solver must give the same files and console
    // records, to the printed digits, on every input.
    fs::path denseDir = freshDir(c.base + "-dense");
    writeCase(c, denseDir);
    const RunResult d = runProgram(denseDir, {c.base, "--dense"});
    if (d.status != r.status)
        ADD_FAILURE() << "exit status " << r.status << " (sparse) but " << d.status << " (dense)";
    const Comparison cmp = compareRuns(denseDir, dir, c.base);
    if (!cmp.agree) ADD_FAILURE() << "sparse and dense runs differ:\n" << cmp.report;
    // The extra results leave the original file set and the console as they are.
    fs::path plainDir = freshDir(c.base + "-plain");
    writeCase(c, plainDir);
    const RunResult p = runProgram(plainDir, {c.base, "--no-extras"});
    if (p.status != r.status) ADD_FAILURE() << "exit status " << r.status << " but " << p.status << " without extras";
    const std::string differ = originalFilesDiffer(plainDir, dir, c.base);
    if (!differ.empty()) ADD_FAILURE() << "the extra results changed the original files:\n" << differ;
    return r;
}

Comparison compareRuns(const fs::path& a, const fs::path& b, const std::string& base) {
    const fs::path out = b / "compare.txt";
    const std::string cmd = "python3 '" + (toolsDir() / "compare.py").string() + "' '" + a.string() + "' '" +
                            b.string() + "' " + base + " > '" + out.string() + "' 2>&1";
    Comparison c;
    // Exit status 0 alone is not enough: agree also needs a verdict in the report, checked below.
    // Script errors go into the same report through 2>&1.
    c.agree = std::system(cmd.c_str()) == 0;
    c.report = readText(out);
    c.identical = c.report.find("verdict=IDENTICAL") != std::string::npos;
    c.rounding = c.identical || c.report.find("verdict=ROUNDING") != std::string::npos;
    c.agree = c.agree && c.rounding;
    return c;
}

namespace {

// The environment wins over the built-in default, even when the variable is set to empty text.
std::string setting(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v ? v : fallback;
}

}  // namespace

std::string programPath() { return setting("TS_BIN", TS_BIN_DEFAULT); }
fs::path dataDir() { return setting("TS_DATA", TS_DATA_DEFAULT); }
fs::path toolsDir() { return setting("TS_TOOLS", TS_TOOLS_DEFAULT); }
fs::path examplesDir() { return setting("TS_EXAMPLES", TS_EXAMPLES_DEFAULT); }

// An unreadable file gives empty text without an error; tests that poll for output not yet written
// rely on this.
std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Counts without overlap: "aa" occurs once in "aaa". The text sought must not be empty, or the
// search would never advance.
int countOccurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

// Sorts lines into the two known kinds first, so that whatever else contains "warning" is a
// failure. The match is case-sensitive: lines with "WARNING" pass unnoticed.
void expectConventionWarnings(const std::string& errors, const std::string& console, const std::string& base,
                              bool lateral, const std::vector<int>& lowLifts) {
    const std::string LATERAL = "warning: the joint springs hold the joint face sideways";
    const std::string LOW_STRENGTH = "warning: lift ";
    int lateralCount = 0;
    std::vector<int> lifts;
    std::istringstream in(errors);
    for (std::string l; std::getline(in, l);) {
        if (l.find(LATERAL) != std::string::npos) {
            ++lateralCount;
            EXPECT_EQ(l.rfind(base + ".par, line 1: ", 0), 0u) << l;
        } else if (auto p = l.find(LOW_STRENGTH); p != std::string::npos) {
            // stoi stops at the first character after the number, so "warning: lift 3 ..." gives
            // 3.
            lifts.push_back(std::stoi(l.substr(p + LOW_STRENGTH.size())));
            EXPECT_EQ(l.rfind(base + ".cpi: ", 0), 0u) << l;
            EXPECT_NE(l.find("time point"), std::string::npos) << l;
        } else if (l.find("warning") != std::string::npos) {
            ADD_FAILURE() << "unexpected warning on standard error: " << l;
        }
    }
    EXPECT_EQ(lateralCount, lateral ? 1 : 0) << errors;
    // Compares order and repeats too: lifts 2 and 3 warned in the order 3, 2, or one of them
    // twice, would fail.
    EXPECT_EQ(lifts, lowLifts) << errors;
    EXPECT_EQ(console.find("warning"), std::string::npos) << "a warning reached the console";
}

}  // namespace e2e
