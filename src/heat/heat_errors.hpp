#pragma once
#include "input/input_errors.hpp"

namespace ts::heat {

// forwarder until keyword_file.cpp and thermheat.cpp call input::reject
[[noreturn]] inline void rejectInput(const std::string& where, const std::string& what) { input::reject(where, what); }

}  // namespace ts::heat
