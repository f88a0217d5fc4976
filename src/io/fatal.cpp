#include "io/fatal.hpp"

#include <cstdio>
#include <string>

namespace ts {

void internalError(std::string_view what) {
    fatalStop("INTERNAL ERROR: " + std::string(what) +
                  "; the results of the completed steps are kept; please report this input",
              EXIT_INTERNAL);
}

void warn(std::string_view text) {
    std::string line = "thermstress: " + std::string(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace ts
