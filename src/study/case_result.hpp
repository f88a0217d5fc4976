#pragma once
// One case run: thermrun started in the case's folder, and what it left
// there measured into the case's record (case.result), which makes the
// case complete: a study started again does not run it again.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

namespace ts::study {

struct CaseResult {
    bool ok = false;         // thermrun ended normally and the figures were read
    int exitStatus = 0;
    double runTime = 0.0;    // wall clock of thermrun [s]
    std::string message;     // why it failed
    std::string memberHash;  // of the member file it ran
    std::map<std::string, std::string> figures;  // as the table shows them; absent where none
};

// How a case is run.
struct Runner {
    std::string thermrun;    // the thermrun program
    bool pictures = false;   // let thermrun draw each case's pictures and report
};

// Starts thermrun on the member file in the folder, its standard output in
// thermrun.out and standard error in thermrun.err there; the child ends
// with the process that started it.  -1 when it could not be started.
pid_t startCase(const std::string& folder, const std::string& memberName, const Runner& r);

// The record of a case whose thermrun ended with the wait status.
CaseResult measureCase(const std::string& folder, const std::string& memberName, int waitStatus, double runTime);

// A run stopped by a signal (the study itself was stopped) leaves no record:
// the case is run again.
bool interrupted(int waitStatus);

void writeResult(const std::string& folder, const CaseResult& r);
std::optional<CaseResult> readResult(const std::string& folder);

// The whole text of a file (empty when it cannot be read).
std::string readAll(const std::filesystem::path& p);

// A hash of a member file's text (64-bit FNV-1a, in hexadecimal).
std::string textHash(const std::string& text);

}  // namespace ts::study
