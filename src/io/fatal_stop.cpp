// fatalStop, alone in its file: the fuzzer of the input stage replaces it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/fatal.hpp"
#include "io/records.hpp"

namespace ts {

namespace {

// Standard output and standard error are the same file (a terminal or a log
// taking both): the record is written once.
bool stderrIsStdout() {
    struct stat out{}, err{};
    if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

}  // namespace

void fatalStop(std::string_view record, int status) {
    if (aheadOfTheRun()) throw StoppedAhead{};  // the run meets it in its own time
    endRegisteredWork();
    io::flushAll();
    std::string line = " " + std::string(record) + "\n";
    std::fputs(line.c_str(), stdout);
    io::flushAll();
    if (!stderrIsStdout()) {
        std::string note = std::string(programName()) + ":" + line;
        std::fputs(note.c_str(), stderr);
    }
    std::exit(status);
}

}  // namespace ts
