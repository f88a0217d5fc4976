#pragma once
// Node-pair springs of the top joint.
#include "model/store.hpp"

namespace ts {

// Initial spring stiffness of every pair.
void NPMAT(ModelStore& S);
// Secant spring stiffness of every pair at its current opening and stress
// (UDOF, PSIG and the history of the last evaluation).
void NPMATSecant(ModelStore& S);
// True when the whole joint has lost its strength: every axial spring has
// yielded and stands open without stress, so the joint carries no force at
// all across the section.
bool jointLostStrength(const ModelStore& S);
// Spring stresses PSIG from the law and the forces into FIDOF.
void NPINTF(ModelStore& S);

}  // namespace ts
