#pragma once
// Helpers of the input-stage tests: fixture text, line edits for the error
// cases, a fresh directory per test, and a death-test assertion for runs
// that the input stage ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "input/rdinp.hpp"
#include "io/records.hpp"
#include "model/store.hpp"
#include "support/temp_dir.hpp"

namespace ts::test {

namespace fs = std::filesystem;

// Name of a table case for the test listing: its description, blanks as '_'.
inline std::string caseName(const char* what) {
    std::string n = what;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
}

// tests/data/input: from TS_DATA when the test runs under CTest, else found
// beside this source file (running the test binary by hand).
inline fs::path inputData() {
    if (const char* d = std::getenv("TS_DATA"); d != nullptr && *d != '\0') return fs::path(d) / "input";
    return fs::path(__FILE__).parent_path().parent_path() / "data" / "input";
}

inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << p;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

inline std::string fixture(const std::string& name) { return readText(inputData() / name); }

// The text with line n (1-based) replaced.
inline std::string replaceLine(const std::string& text, int n, const std::string& line) {
    std::istringstream in(text);
    std::string out, cur;
    for (int i = 1; std::getline(in, cur); ++i) out += (i == n ? line : cur) + "\n";
    return out;
}

// The first n lines of the text.
inline std::string firstLines(const std::string& text, int n) {
    std::istringstream in(text);
    std::string out, cur;
    for (int i = 1; i <= n && std::getline(in, cur); ++i) out += cur + "\n";
    return out;
}

inline std::unique_ptr<io::InputFile> textFile(const std::string& name, const std::string& text) {
    return io::InputFile::fromText(name, text);
}

// A fresh empty directory, removed with its content at the end of the test.
struct TempDir : test_support::TempDir {
    TempDir() : test_support::TempDir("ts_input_") {}
};

// A file set for the readers called directly: only the base name matters
// (checkInput names the files by it).
inline FileSet namedFiles(const std::string& base) {
    FileSet F;
    F.base = base;
    return F;
}

// The whole input of a fixture set, read by the readers (no files written).
inline std::unique_ptr<ModelStore> loadFixture(const std::string& name) {
    auto S = makeStore();
    TempDir dir;
    auto tpe = io::OutputFile::create((dir / "x.tpe").string());
    readParameterFile(*S, *textFile(name + ".cpi", fixture(name + ".cpi")), *tpe);
    readSectionMesh(*S, *textFile(name + ".cm", fixture(name + ".cm")));
    if (S->NSS > 0) readBarFile(*S, *textFile(name + ".bar", fixture(name + ".bar")));
    readExtrusionFile(*S, *textFile(name + ".par", fixture(name + ".par")));
    return S;
}

// fatalStop writes its record to standard output, while a death test
// matches standard error: the dying child sends the one to the other.
inline void stdoutToStderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

}  // namespace ts::test

// The statement ends the run with exit status 1 and a record matching regex.
#define EXPECT_INPUT_STOP(statement, regex)                                                    \
    EXPECT_EXIT((::ts::test::stdoutToStderr(), statement), ::testing::ExitedWithCode(1), regex)
