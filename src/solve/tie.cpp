#include "solve/tie.hpp"

namespace ts {

void TIEFC(const ModelStore& S, int e, int b, Mat<double, 4, 6>& TM) {
    // Only nodes 1 and 7 give the offsets: the element is taken as a brick
    // with edges along the axes, so its face corners are (y1|y7, z1|z7).
    const int j1 = S.ICON(1, e);
    const int j7 = S.ICON(7, e);
    const double dy1 = S.CY(j1) - S.CY(b), dy7 = S.CY(j7) - S.CY(b);
    const double dz1 = S.CZ(j1) - S.CZ(b), dz7 = S.CZ(j7) - S.CZ(b);
    const double dy[4] = {dy1, dy7, dy1, dy7};
    const double dz[4] = {dz1, dz1, dz7, dz7};
    TM.fill(0.0);
    for (int r = 1; r <= 4; ++r) {
        TM(r, 1) = 1.0;
        TM(r, 5) = dz[r - 1];
        TM(r, 6) = -dy[r - 1];
    }
}

void TIEPT(const ModelStore& S, int r, int b, Vec<double, 6>& TR) {
    const int n = S.ICON(1, r);
    TR.fill(0.0);
    TR(1) = 1.0;
    TR(5) = S.CZ(n) - S.CZ(b);
    TR(6) = -(S.CY(n) - S.CY(b));
}

}  // namespace ts
