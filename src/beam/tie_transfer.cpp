// Moves the internal forces found at slaved x-dofs onto the beam node they
// follow.  Those dofs have no equation, so without this transfer the forces of
// a tied face would be lost when the forces are mapped onto the equations.
#include "beam/beam.hpp"
#include "beam/tie_rows.hpp"
#include "solve/tie.hpp"

namespace ts {

void TIEFT(ModelStore& S) {
    // The face transfer reads a copy whose entries are cleared once moved,
    // so a face node shared by several tied elements goes to the beam once.
    Vec<double> RC;
    RC.resize(S.NDOF);
    Mat<double, 4, 6> TM;
    Vec<double, 6> TR;
    for (int k = 1; k <= S.NDOF; ++k) RC(k) = S.FIDOF(k);

    for (int e = 1; e <= S.NEL; ++e) {
        const int* face = tiedFaceNodes(S.ISURF(e));
        if (face == nullptr) continue;
        const int b = S.IBEAM(e);
        TIEFC(S, e, b, TM);
        int IX[4];
        for (int k = 0; k < 4; ++k) IX[k] = 3 * S.ICON(face[k], e) - 2;
        const int d0 = beamDof0(S, b);
        for (int j = 1; j <= 6; ++j) {
            double t = 0.0;
            for (int k = 1; k <= 4; ++k) t += TM(k, j) * RC(IX[k - 1]);
            S.FIDOF(d0 + j) += t;
        }
        for (int k = 0; k < 4; ++k) RC(IX[k]) = 0.0;
    }

    if (S.ISTEEL == 0) return;
    for (int a = 1; a <= S.NSEL; ++a) {
        const int code = S.ISSURF(a);
        if (code != 1 && code != 2) continue;
        const int r = S.NEL + a;
        const int b = S.IBEAM(S.IHOST(a));
        // Lever arms from the bar's first node, also when its second is tied.
        TIEPT(S, r, b, TR);
        const int t = 3 * S.ICON(code, r) - 2;
        const int d0 = beamDof0(S, b);
        // The bar-end force is read as it stands in FIDOF and left there.
        for (int j = 1; j <= 6; ++j) S.FIDOF(d0 + j) += TR(j) * S.FIDOF(t);
    }
}

}  // namespace ts
