#pragma once
// Node-pair springs of the top joint.
#include "model/store.hpp"

namespace ts {

// Initial spring stiffness of every pair.
void NPMAT(ModelStore& S);
// Spring stresses PSIG from the law and the forces into FIDOF.
void NPINTF(ModelStore& S);

}  // namespace ts
