#pragma once
// The nodal forces of a free strain of the solids: what a strain the
// concrete takes on by itself (creep, shrinkage) would push on the nodes if
// the element were held, B^T D eps_free DETJ summed over the points.
#include "solid/hexa.hpp"

namespace ts {

// Adds the forces of the step's creep and shrinkage strain increments
// (S.CREEP.DFREE) of solid element e, at its modulus EMOD(e), into FIDOF;
// the shape derivatives from the kept geometry G (updated for the current
// coordinates), as the stiffness and the internal forces take them.
void hexFreeStrainForces(ModelStore& S, int e, const HexGeometry& G);

}  // namespace ts
