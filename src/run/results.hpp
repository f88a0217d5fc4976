#pragma once
#include "model/file_set.hpp"
#include "model/store.hpp"

namespace ts {

// Appends the step's block to the three result files (time record, then the
// values seven per line) and flushes them, so that a run stopped later keeps
// every completed step.
void WRRES(const ModelStore& S, FileSet& F);

}  // namespace ts
