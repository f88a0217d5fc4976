#pragma once
// The beam member (axial force and bending, no torsion), the plane-section tie
// of solid elements to a beam node, the bond of bars in tied solids, and the
// beam forces with the transfer of tied forces.
#include "model/arrays.hpp"
#include "model/store.hpp"

namespace ts {

struct HexGeometry;  // the solids' kept geometry (solid/hexa.hpp)

// Strain-displacement rows of a member of length L at Gauss point IG (1, 2);
// XG keeps its previous value for any other IG.
struct BeamRows {
    double XG = 0.0;
    Vec<double, 2> BBA;  // axial strain row for (u1, u2)
    Vec<double, 4> BBV;  // curvature row for (v1, thz1, v2, thz2)
    Vec<double, 4> BBW;  // curvature row for (w1, thy1, w2, thy2)
};
void BVECB(BeamRows& R, double L, double L2, double L3, int IG);

// Stiffness of every beam member into the global matrix.
void STIFB(ModelStore& S);
// Condensed stiffness of every tied solid element (and the bond of its bars).
void STIFT(ModelStore& S);
// The same with the solids' geometry kept in G (updated for the current
// coordinates).
void STIFT(ModelStore& S, const HexGeometry& G);
// Tie matrix (23 x 24) of tied solid element e and beam node b.
void TIETR(const ModelStore& S, int e, int b, Mat<double, 23, 24>& TT);
// Condensed bond (and tied axial) stiffness of the bars hosted by tied element e.
void TBOND(ModelStore& S, int e, int b);
// Tie matrix (29 x 30) of the bar of record r in tied element e, beam node b.
void TIETRS(const ModelStore& S, int e, int b, int r, Mat<double, 29, 30>& TT2);

// Axial strain and curvatures from the member dof increments UE (node-wise
// order u, v, w, thx, thy, thz of node 1, then node 2), added to eps, kv, kw.
void STRNB(const Vec<double, 12>& UE, const BeamRows& R, double& eps, double& kv, double& kw);
// Member forces from the pass increments; section forces BNF, BMF accumulate.
void FINTB(ModelStore& S);
// Moves the forces at the slaved x-dofs onto the beam nodes.
void TIEFT(ModelStore& S);

}  // namespace ts
