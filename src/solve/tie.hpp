#pragma once
// Plane-section tie of a solid face (or a bar end) to a beam node:
//   u_x(node) = u + thy * (z_node - z_beam) - thz * (y_node - y_beam).
#include "model/arrays.hpp"
#include "model/store.hpp"

namespace ts {

// First dof of beam node b (its six dofs follow: u, v, w, thx, thy, thz).
inline int beamDof0(const ModelStore& S, int b) {
    const int s = S.NNODE + S.NSNODE;
    return 3 * s + 6 * (b - s - 1);
}

// Local nodes of the face that tie code `code` holds, in the order of the
// four rows of TIEFC: (1, 4, 5, 8) at xi = -1 for code 1, (2, 3, 6, 7) at
// xi = +1 for code 2; nullptr for any other code.
inline const int* tiedFaceNodes(int code) {
    static constexpr int FACE1[4] = {1, 4, 5, 8};
    static constexpr int FACE2[4] = {2, 3, 6, 7};
    if (code == 1) return FACE1;
    if (code == 2) return FACE2;
    return nullptr;
}

// Coefficients of the four face nodes of solid element e tied to beam node b;
// rows in face order (1, 4, 5, 8) for code 1 and (2, 3, 6, 7) for code 2.
void TIEFC(const ModelStore& S, int e, int b, Mat<double, 4, 6>& TM);
// Coefficients of node ICON(1, r) of record r tied to beam node b.
void TIEPT(const ModelStore& S, int r, int b, Vec<double, 6>& TR);

}  // namespace ts
