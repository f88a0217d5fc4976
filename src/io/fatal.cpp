#include "io/fatal.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/records.hpp"

namespace ts {

#ifndef TS_FATAL_THROWS
namespace {

// Standard output and standard error are the same file (a terminal or a log
// taking both): the record is written once.
bool stderrIsStdout() {
    struct stat out{}, err{};
    if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

}  // namespace
#endif

void fatalStop(std::string_view record, int status) {
#ifdef TS_FATAL_THROWS
    throw FatalCondition{std::string(record), status};
#else
    io::flushAll();
    std::string line = " " + std::string(record) + "\n";
    std::fputs(line.c_str(), stdout);
    io::flushAll();
    if (!stderrIsStdout()) {
        std::string note = "thermstress:" + line;
        std::fputs(note.c_str(), stderr);
    }
    std::exit(status);
#endif
}

void internalError(std::string_view what) {
    fatalStop("INTERNAL ERROR: " + std::string(what) +
                  "; the results of the completed steps are kept; please report this input",
              EXIT_INTERNAL);
}

void warn(std::string_view text) {
#ifndef TS_FATAL_THROWS
    std::string line = "thermstress: " + std::string(text) + "\n";
    std::fputs(line.c_str(), stderr);
#else
    (void)text;
#endif
}

}  // namespace ts
