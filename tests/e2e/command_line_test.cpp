// The command line and what a run says beside its console: --help and
// --version touch no file, an input file's name stands for its base name,
// --quiet silences the console, --progress and the summary go to standard
// error, warnings of suspicious input, and a run stopped by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <utility>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

namespace {

using e2e::CaseSpec;

// The 2 x 2 section warming by 5 K per time point (joint strength 1).
CaseSpec small(const std::string& base, std::vector<double> times) {
    return e2e::uniformlyWarmedCase(base, times, 1.0);
}

std::size_t filesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(CommandLine, HelpAndVersionTouchNoFile) {
    for (const char* option : {"--help", "--version"}) {
        const fs::path dir = e2e::freshDir("help");
        const auto run = e2e::runProgram(dir, {option});
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(filesIn(dir), 2u) << option;  // stdout.txt and stderr.txt only
        if (option == std::string("--help")) {
            for (const char* text : {"usage: thermstress BASENAME", "--dense", "--quiet", "--progress"})
                EXPECT_NE(run.console.find(text), std::string::npos) << text << "\n" << run.console;
        } else {
            EXPECT_TRUE(std::regex_search(run.console, std::regex("^thermstress [0-9]"))) << run.console;
        }
    }
}

TEST(CommandLine, AnInputFileNameStandsForItsBaseName) {
    CaseSpec c = small("wallish", {0.0, 1.0});
    const fs::path dir = e2e::freshDir("extension");
    e2e::writeCase(c, dir);
    const auto run = e2e::runProgram(dir, {"wallish.cpi"});
    ASSERT_EQ(run.status, 0) << run.console << run.errors;
    EXPECT_NE(run.errors.find("\"wallish.cpi\" is an input file; the base name \"wallish\""), std::string::npos)
        << run.errors;
    EXPECT_EQ(e2e::readResults(dir / "wallish.dis").size(), 1u);
}

TEST(CommandLine, QuietProgressAndSummaryLeaveTheFilesAsTheyAre) {
    CaseSpec c = small("talk", {0.0, 1.0, 2.0});
    const fs::path plain = e2e::freshDir("talk-plain"), quiet = e2e::freshDir("talk-quiet");
    e2e::writeCase(c, plain);
    e2e::writeCase(c, quiet);
    const auto a = e2e::runProgram(plain, {"talk"});
    const auto b = e2e::runProgram(quiet, {"talk", "--quiet", "--progress"});
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(e2e::countOccurrences(a.console, " Day\n"), 2);
    EXPECT_EQ(b.console, "");
    // without --progress and with standard error not a terminal: no step
    // lines, the run summary last (after the short summary of the extra results)
    EXPECT_TRUE(std::regex_search(a.errors, std::regex("(^|\n)thermstress: 2 steps, 0 not converged, run time [0-9.]+ s\n$")))
        << a.errors;
    EXPECT_EQ(a.errors.find("step 1 of"), std::string::npos) << a.errors;
    EXPECT_TRUE(std::regex_search(b.errors, std::regex("step 1 of 2, day 1\\.000, [0-9]+ passes, converged\n"
                                                       "[\\s\\S]*step 2 of 2, day 2\\.000, [0-9]+ passes, converged\n"
                                                       "[\\s\\S]*2 steps, 0 not converged")))
        << b.errors;
    for (const char* ext : {".dis", ".scs", ".sss", ".log", ".nod", ".ele", ".pra", ".tpe"})
        EXPECT_EQ(e2e::readText(plain / ("talk" + std::string(ext))), e2e::readText(quiet / ("talk" + std::string(ext))))
            << ext;
}

TEST(CommandLine, AStepThatDoesNotConvergeIsCountedInTheSummary) {
    CaseSpec c = small("slow", {0.0, 1.0});
    c.itmax = 0;  // one pass only: the step ends unconverged
    c.temperature = [](int k, double y, double) { return 20.0 + 30.0 * k * y; };
    const fs::path dir = e2e::freshDir("slow");
    e2e::writeCase(c, dir);
    const auto run = e2e::runProgram(dir, {"slow", "--progress"});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(e2e::countOccurrences(run.console, "NOT CONVERGENCE"), 1) << run.console;
    EXPECT_NE(run.errors.find("NOT converged"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("1 steps, 1 not converged"), std::string::npos) << run.errors;
}

// Allowed input that looks like a mistake: each is named on standard error,
// the run goes on, and the console is the console of a run without them.
TEST(Warnings, SuspiciousValuesAreNamedAndTheRunGoesOn) {
    CaseSpec c = small("odd", {0.0, 1.0, 200000.0});
    c.temperature = [](int k, double, double) { return k == 1 ? 417.0 : 20.0; };
    c.groups[0].E.assign(3, 30000.0);
    c.groups[0].Q.assign(3, 5000.0);  // joint strength above E/10
    const fs::path dir = e2e::freshDir("odd");
    e2e::writeCase(c, dir);
    std::string par = e2e::readText(dir / "odd.par");
    par.replace(0, 10, "         1");  // member length without a point: 0.001
    std::ofstream(dir / "odd.par") << par;
    const auto run = e2e::runProgram(dir, {"odd"});
    ASSERT_EQ(run.status, 0) << run.console << run.errors;
    const char* expected[] = {
        "WARNING in odd\\.par, line 1, columns 1-10: \"1\" has no decimal point and reads as 0\\.001",
        "WARNING in odd\\.cpi, line \\d+, columns 6-15: TIMES\\(3\\) = 200000 days lies beyond 100,000 days",
        "WARNING in odd\\.cpi, line \\d+, columns 1-8: 9 temperature\\(s\\) of time point 2 lie outside -30\\.\\.100",
        ("WARNING in odd\\.cpi, line \\d+, columns 16-25: the joint strength QTAB\\(1, 1\\) = 5000 of placed group 1 "
         "is above a tenth of its Young's modulus ETAB = 30000")};
    for (const char* w : expected) EXPECT_TRUE(std::regex_search(run.errors, std::regex(w))) << w << "\n" << run.errors;
    EXPECT_EQ(run.console.find("WARNING"), std::string::npos);
}

// A count that moves a later block: the message names the block that was
// expected there and the counts that placed it.
TEST(Warnings, AMisplacedBlockIsNamedWithTheCountsThatPlacedIt) {
    CaseSpec c = small("shift", {0.0, 1.0});
    const fs::path dir = e2e::freshDir("shift");
    e2e::writeCase(c, dir);
    std::string cpi = e2e::readText(dir / "shift.cpi");
    // line 6, NELH: three element lines where the file has four
    std::size_t p = 0;
    for (int n = 1; n < 6; ++n) p = cpi.find('\n', p) + 1;
    ASSERT_EQ(cpi.substr(p, 27), "COUNT                     4");
    cpi[p + 26] = '3';
    std::ofstream(dir / "shift.cpi") << cpi;
    const auto run = e2e::runProgram(dir, {"shift"});
    EXPECT_EQ(run.status, 1);
    // the group record is read from the line before it (its placement
    // field blank, taken as 0); the time points are where the run stops
    EXPECT_TRUE(std::regex_search(run.errors, std::regex("TIMES\\(2\\) = 0 days is not later.*reading the time points "
                                                         "TIMES\\(1\\.\\.NTIM\\); its place follows from NPT = 9, "
                                                         "NELH = 3, NSS = 0")))
        << run.errors;
}

// SIGTERM and SIGINT end the run through the fatal stop, between passes or
// steps, with the completed steps in the result files; also while the
// worker that factorises the next step runs beside the passes (forced on:
// TS_FACTOR_AHEAD=1), which the fatal stop ends first.
TEST(Signals, StopTheRunKeepingTheCompletedSteps) {
    for (const auto& [sig, ahead] : {std::pair{SIGTERM, "0"}, std::pair{SIGINT, "0"}, std::pair{SIGTERM, "1"}}) {
        SCOPED_TRACE(std::string("TS_FACTOR_AHEAD=") + ahead);
        CaseSpec c = small("long", {});
        for (int k = 0; k <= 400; ++k) c.times.push_back(k);
        c.groups[0].E.assign(c.times.size(), 30000.0);
        c.groups[0].Q.assign(c.times.size(), 1.0);
        c.nx = 6;
        c.ny = 6;
        c.nlay = 6;
        const fs::path dir = e2e::freshDir("signal");
        e2e::writeCase(c, dir);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(99);
            setenv("TS_FACTOR_AHEAD", ahead, 1);
            freopen("stdout.txt", "w", stdout);
            freopen("stderr.txt", "w", stderr);
            execl(e2e::programPath().c_str(), "thermstress", "long", static_cast<char*>(nullptr));
            _exit(98);
        }
        // wait until a few steps are on disk
        for (int i = 0; i < 600 && e2e::countOccurrences(e2e::readText(dir / "stdout.txt"), " Day") < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal instead of the fatal stop";
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        const std::string err = e2e::readText(dir / "stderr.txt");
        EXPECT_TRUE(std::regex_search(err, std::regex("STOPPED by SIG(TERM|INT) (in|after) step [0-9]+"))) << err;
        // every step reported complete is in every result file, whole
        const auto dis = e2e::readResults(dir / "long.dis");
        const auto sss = e2e::readResults(dir / "long.sss");
        ASSERT_GE(dis.size(), 1u);
        EXPECT_LT(dis.size(), 400u);
        EXPECT_EQ(sss.size(), dis.size());
        for (const auto& b : dis) EXPECT_EQ(b.values.size(), static_cast<std::size_t>(c.npt()));
        EXPECT_GT(fs::file_size(dir / "long.pra"), 0u);
        EXPECT_GT(fs::file_size(dir / "long.nod"), 0u);
    }
}

}  // namespace
