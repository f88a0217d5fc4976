#include "solve/system.hpp"
#include "solve/tie.hpp"

namespace ts {

void DISUPD(ModelStore& S) {
    for (int k = 1; k <= S.NDOF; ++k)
        if (S.IEQ(k) != 0) S.DUDOF(k) = S.DUEQ(S.IEQ(k));

    // Tied faces move in x as a plane section of their beam node.
    Mat<double, 4, 6> TM;
    for (int e = 1; e <= S.NEL; ++e) {
        const int code = S.ISURF(e);
        if (code != 1 && code != 2) continue;
        const int b = S.IBEAM(e);
        const int d0 = beamDof0(S, b);
        TIEFC(S, e, b, TM);
        const int* face = tiedFaceNodes(code);
        for (int r = 1; r <= 4; ++r) {
            double v = 0.0;
            for (int j = 1; j <= 6; ++j) v += TM(r, j) * S.DUDOF(d0 + j);
            S.DUDOF(3 * (S.ICON(face[r - 1], e) - 1) + 1) = v;
        }
    }

    // Tied bar ends: the tie term is added to what the end already has.
    if (S.ISTEEL != 0) {
        Vec<double, 6> TR;
        for (int l = 1; l <= S.NSEL; ++l) {
            const int code = S.ISSURF(l);
            if (code == 0) continue;
            const int r = S.NEL + l;
            const int b = S.IBEAM(S.IHOST(l));
            const int d0 = beamDof0(S, b);
            TIEPT(S, r, b, TR);  // lever arms from the first bar node, also for code 2
            const int node = (code == 1) ? S.ICON(1, r) : S.ICON(2, r);
            double v = 0.0;
            for (int j = 1; j <= 6; ++j) v += TR(j) * S.DUDOF(d0 + j);
            S.DUDOF(3 * (node - 1) + 1) += v;
        }
    }

    for (int k = 1; k <= S.NDOF; ++k) S.UDOF(k) += S.DUDOF(k);
}

}  // namespace ts
