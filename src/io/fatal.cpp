#include "io/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/records.hpp"

namespace ts {

void fatalStop(std::string_view record, int status) {
    io::flushAll();
    std::string line = " " + std::string(record) + "\n";
    std::fputs(line.c_str(), stdout);
    io::flushAll();
    std::exit(status);
}

}  // namespace ts
