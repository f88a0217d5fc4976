#pragma once
// Creep and autogenous shrinkage in the step loop: the store's creep state
// sized and its chain set up at the start of a run, every step's
// incremental moduli and free strains before the section's resultants are
// formed, and the hidden strains committed when the step is solved.
#include "model/store.hpp"

namespace ts::creep {

// Sizes the per-element and per-point arrays and sets up the chain; the
// lift laws S.CREEP.LIFTC, LIFTS are given (one per group).
void startCreep(ModelStore& S);

// Before the section's resultants of step S.ITS (after the step's moduli,
// temperatures and increments are known): ages at the step end, the chain
// fitted at mid-step, the incremental modulus in EMOD of every placed
// creeping element, the free strain of the step (creep and shrinkage) at
// every point, the section's means of both, and the stresses of the step start.
void prepareCreepStep(ModelStore& S);

// After the step's passes: the hidden strains from the step's stress
// increments, the accumulated creep and shrinkage strains and the ages.
// The passes never change the hidden strains, so a step solved again from
// its start (the automatic iteration) finds them as they were.
void commitCreepStep(ModelStore& S);

}  // namespace ts::creep
