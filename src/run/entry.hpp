#pragma once

namespace ts {

// The program: base name from the first argument, input stage, step loop.
// Returns the exit status of a normal end (fatal conditions end the process).
int runMain(int argc, char** argv);

}  // namespace ts
