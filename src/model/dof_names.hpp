#pragma once
// Degrees of freedom of a step's model in words, for the messages of a run
// that cannot solve a step: which node, where in the member, which lifts hold
// it.
#include <string>

#include "model/store.hpp"

namespace ts {

// "the axial displacement of node 14 (section node 5 at the top of layer 1
// of 2, in lift 1)" for dof c of the step's model (1..NDOF).
std::string describeDof(const ModelStore& S, int c);

// The dof whose equation is e (IEQ(c) = e), 0 when none is.
int dofOfEquation(const ModelStore& S, int e);

}  // namespace ts
