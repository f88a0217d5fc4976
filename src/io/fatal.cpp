#include "io/fatal.hpp"

#include <errno.h>  // program_invocation_short_name (glibc)

#include <cstdio>
#include <string>

namespace ts {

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
