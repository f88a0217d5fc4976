#pragma once
// Command-line choices of the extra results.
#include <string>

namespace ts::results {

struct Options {
    bool extras = true;      // --no-extras: only the program's original file set
    double probA = 0.92;     // crack probability P = 1 - exp(-(I/a)^(-b))
    double probB = 4.29;
};

// Takes an argument that belongs to the extra results:
//   --no-extras
//   --crack-probability=A,B   (both positive)
// true when the argument was one of these and well formed.
bool takeOption(const std::string& arg, Options& o);

}  // namespace ts::results
