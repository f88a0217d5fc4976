#pragma once
// Rejections of the input stage.  Every message names the file, where in it
// (the line just read, or the item) and the limit that was broken, so that the
// user can mend the input without reading the program.
#include <string>

#include "io/records.hpp"

namespace ts::input {

// "<file>, line <n>" for the line just read from f.
std::string at(const io::InputFile& f);

// Ends the run with "INPUT ERROR in <where>: <what>".
[[noreturn]] void reject(const std::string& where, const std::string& what);

// A count just read from f must not exceed its capacity: checked before any
// array is filled by it.  unit names what is counted ("placement groups").
void requireCapacity(const io::InputFile& f, const std::string& item, long long value, int limit,
                     const char* unit);

// Skips n lines; a count of zero or less means no lines.
void skipLines(io::InputFile& f, int n);

}  // namespace ts::input
