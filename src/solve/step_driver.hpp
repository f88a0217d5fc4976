#pragma once
#include "model/store.hpp"

namespace ts {

// Solves one time step: numbering, loads, one assembly and one factorisation,
// then passes that remove the unbalanced force until the measure falls below
// its tolerance or ITMAX correction passes are done; then the envelope of the
// bar and bond results and the accumulated force are brought up to date.
void SOLV(ModelStore& S, int step, int ITMAX);

// Wall-clock time (seconds) of the stages of the last step that SOLV solved;
// a few clock readings per pass, nothing else.  Read by the benchmark.
struct StepTimes {
    double assembly = 0.0;    // numbering, load vector, clearing and assembly of GK
    double clear = 0.0;       //   of which the clearing of GK
    double firstSolve = 0.0;  // CALMAT of the first pass: factorisation and first solution
    double solves = 0.0;      // CALMAT of the correction passes, with the same factors
    double forces = 0.0;      // every pass: displacement update, internal forces, measure
    int passes = 0;           // passes of the step, the first one included
};
const StepTimes& lastStepTimes();

}  // namespace ts
