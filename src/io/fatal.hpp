#pragma once
#include <string_view>

namespace ts {

// Exit status of a run: 0 normal end, 1 a fatal condition stopped the run,
// 2 the program was called wrongly.
inline constexpr int EXIT_STOPPED = 1;
inline constexpr int EXIT_USAGE = 2;

// The one way a run ends early: writes the record to the console (one leading
// blank), flushes every open file so that every completed step stays on disk,
// and ends the process with a non-zero status.
[[noreturn]] void fatalStop(std::string_view record, int status = EXIT_STOPPED);

}  // namespace ts
