#include "io/fatal.hpp"

#include <errno.h>  // program_invocation_short_name (glibc)

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace ts {

namespace {

// The work registered to end before a fatal stop (EndBeforeStop), in the
// order registered.  Registered and ended by the run's own thread.
std::vector<const EndBeforeStop*>& registeredWork() {
    static std::vector<const EndBeforeStop*> work;
    return work;
}

// whether this thread works ahead of the run (AheadOfTheRun)
thread_local bool workingAhead = false;

}  // namespace

AheadOfTheRun::AheadOfTheRun() { workingAhead = true; }
AheadOfTheRun::~AheadOfTheRun() { workingAhead = false; }
bool aheadOfTheRun() { return workingAhead; }

EndBeforeStop::EndBeforeStop(std::function<void()> end) : end_(std::move(end)) {
    registeredWork().push_back(this);
}

EndBeforeStop::~EndBeforeStop() {
    auto& w = registeredWork();
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

void endRegisteredWork() {
    // a copy: ending one may end its registration
    const std::vector<const EndBeforeStop*> work = registeredWork();
    for (const EndBeforeStop* w : work) (*w)();
}

void internalError(std::string_view what) {
    fatalStop("INTERNAL ERROR: " + std::string(what) +
                  "; the results of the completed steps are kept; please report this input",
              EXIT_INTERNAL);
}

std::string_view programName() {
#if defined(__GLIBC__)
    // set by the C library from argv[0] before main; a process started with
    // an empty argv[0] falls back to the stress program's name
    const char* name = program_invocation_short_name;
    if (name != nullptr && *name != '\0') return name;
#endif
    return "thermstress";
}

void warn(std::string_view text) {
    std::string line = std::string(programName()) + ": " + std::string(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace ts
