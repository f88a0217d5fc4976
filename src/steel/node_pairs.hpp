#pragma once
// Node-pair springs of the top joint.
#include "model/store.hpp"

namespace ts {

// Initial spring stiffness of every pair.
void NPMAT(ModelStore& S);
// Secant spring stiffness of every pair at its current opening and stress
// (UDOF, PSIG and the history of the last evaluation).
void NPMATSecant(ModelStore& S);
// Opening of pair j in component c (1: axial): the displacement of its node on the fixed copy
// less that of its node on the top layer.
double pairOpening(const ModelStore& S, int j, int c = 1);
// True when the whole joint has lost its strength: every axial spring has
// yielded and stands open without stress, so the joint carries no force at
// all across the section.
bool jointLostStrength(const ModelStore& S);
// True when nothing but the joint springs holds the member against the
// restraint force at the beam node and the whole joint has lost its
// strength: then no state of the member balances that force.  A bar placed
// in the section runs from its held end at the joint to the tied face and,
// hardening without limit, carries any force across an open joint, so with
// such a bar the joint never stands without equilibrium.
bool jointWithoutEquilibrium(const ModelStore& S);
// Spring stresses PSIG from the law and the forces into FIDOF.
void NPINTF(ModelStore& S);

}  // namespace ts
