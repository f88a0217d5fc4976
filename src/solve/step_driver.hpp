#pragma once
#include "model/store.hpp"

namespace ts {

// Solves one time step: numbering, loads, one assembly and one factorisation,
// then passes that remove the unbalanced force until the measure falls below
// its tolerance or ITMAX correction passes are done; then the envelope of the
// bar and bond results and the accumulated force are brought up to date.
void SOLV(ModelStore& S, int step, int ITMAX);

}  // namespace ts
