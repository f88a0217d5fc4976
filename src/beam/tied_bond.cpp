// Bond of the bars whose host is a tied solid element.  The host's face
// x-translations, and the x-translation of a bar end on that face, follow the
// beam node, so the bond matrix is condensed by the same plane-section
// constraint as the host before it reaches the global matrix.
#include "beam/beam.hpp"
#include "beam/tie_rows.hpp"
#include "io/fatal.hpp"
#include "solve/tie.hpp"
#include "steel/bond.hpp"

namespace ts {

namespace {

// Scratch of one bar in a tied element.
struct TiedBondWork {
    BondWork B;               // transfer matrix, slip kinematics and KB of the bar
    Mat<double, 29, 30> TT2;  // tie matrix of host and bar
    Mat<double, 29, 30> A2;   // TT2 * KB
    Mat<double, 29, 29> KC2;  // TT2 * KB * TT2^T
    Vec<int, 29> LMT2;        // global dofs of the reduced dofs
};

// The bar's own axial stiffness between its nodes A and B (dofs 25..30 of KB):
// the bar-element routine leaves bars with a tied end to this place.
void addBarAxial(const ModelStore& S, int a, BondWork& W) {
    const double ka = S.ESTL(a) * S.ASTL(a) / W.L;
    Mat<double, 2, 6> TC;  // direction cosines of the bar at A and at B
    TC(1, 1) = W.cx;
    TC(1, 2) = W.cy;
    TC(1, 3) = W.cz;
    TC(2, 4) = W.cx;
    TC(2, 5) = W.cy;
    TC(2, 6) = W.cz;
    const double K2[2][2] = {{ka, -ka}, {-ka, ka}};
    for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 6; ++j) {
            double t = 0.0;
            for (int p = 1; p <= 2; ++p)
                for (int q = 1; q <= 2; ++q) t += TC(p, i) * K2[p - 1][q - 1] * TC(q, j);
            W.KB(24 + i, 24 + j) += t;
        }
    }
}

}  // namespace

void TBOND(ModelStore& S, int e, int b) {
    TiedBondWork W;
    for (int a = 1; a <= S.NSEL; ++a) {
        if (S.IHOST(a) != e) continue;
        int II1 = 0;
        BOTRN(S, a, W.B, II1);
        if (II1 == 0) fatalStop("II1=0 IN SUB.BOmat");
        bondKinematics(S, a, W.B);
        bondStiffness(S, a, W.B);
        if (S.ISSURF(a) != 0) addBarAxial(S, a, W.B);

        const int r = S.NEL + a;
        TIETRS(S, e, b, r, W.TT2);
        tie_detail::condense(W.TT2, W.B.KB, W.A2, W.KC2);

        tie_detail::tiedHostDofs(S, e, W.LMT2);
        // The bar nodes keep all three translations: a tied end's x-dof has
        // no equation, so only its beam-section part reaches the solution.
        const int nA = S.ICON(1, r);
        const int nB = S.ICON(2, r);
        for (int m = 1; m <= 3; ++m) {
            W.LMT2(20 + m) = 3 * nA - 3 + m;
            W.LMT2(23 + m) = 3 * nB - 3 + m;
        }
        tie_detail::beamTieDofs(S, b, 27, W.LMT2);
        tie_detail::assembleCondensed(S, W.LMT2, W.KC2);
    }
}

void TIETRS(const ModelStore& S, int e, int b, int r, Mat<double, 29, 30>& TT2) {
    TT2.fill(0.0);
    tie_detail::fillSolidTieRows(S, e, b, 26, TT2);
    for (int i = 1; i <= 6; ++i) TT2(20 + i, 24 + i) = 1.0;

    // The bar end on the tied face: node A for a face at xi = -1, node B for
    // xi = +1.  The lever arms are those of node A either way; the bars run
    // along x, so A and B share them.
    int c = 0;
    if (S.ISURF(e) == 1) c = 25;
    if (S.ISURF(e) == 2) c = 28;
    if (c == 0) return;
    Vec<double, 6> TR;
    TIEPT(S, r, b, TR);
    TT2(27, c) = TR(1);
    TT2(28, c) = TR(5);
    TT2(29, c) = TR(6);
}

}  // namespace ts
