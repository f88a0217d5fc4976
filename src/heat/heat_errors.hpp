#pragma once
// Rejections of the heat analysis's input: one record that names the file,
// where in it (line, key) and what is wrong, then the run ends through
// fatalStop before any file is written.
#include <string>

namespace ts::heat {

[[noreturn]] void rejectInput(const std::string& where, const std::string& what);

}  // namespace ts::heat
