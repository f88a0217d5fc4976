#pragma once
// What a step's arithmetic carries: the input checks that follow from the
// numbers a step forms (sides, stiffness terms, forces, pivots, results)
// rather than from any single value.
#include "model/file_set.hpp"
#include "model/store.hpp"

namespace ts {

// Refuses, naming the file, line and columns of the value to blame, a model
// whose step would lose a side to rounding, form a stiffness term, force or
// result beyond what a double or the result files carry, or a stiffness term
// the factorisation cannot tell from zero or loses to rounding.  F's input
// files, when open, tell where each value was read.
void checkStepArithmetic(const ModelStore& S, const FileSet& F);

}  // namespace ts
