// Stiffness of solid elements whose face is tied to a beam node: the ordinary
// hexahedron stiffness, condensed by the plane-section constraint onto the 20
// free translations of the element and u, thy, thz of the beam node.
#include "beam/beam.hpp"
#include "beam/tie_rows.hpp"
#include "solid/hexa.hpp"
#include "solve/tie.hpp"

namespace ts {

namespace {

// Scratch of one tied element, alive from its first to its eighth point.
struct TieWork {
    HexStiffWork stiff;      // EKE: the 24 x 24 stiffness of the tied element (EK24)
    Mat<double, 23, 24> TT;  // tie matrix
    Mat<double, 23, 24> A;   // TT * EK24
    Mat<double, 23, 23> KC;  // TT * EK24 * TT^T
    Vec<int, 23> LMT;        // global dofs of the reduced dofs
};

// Tied element e (beam node b): the bars in e, then the element itself,
// condensed and assembled.
// The element's stiffness comes from the rule, or from the kept geometry G
// when given (the same values: the same bits).
void TIEK(ModelStore& S, int e, int b, const HexRule& R, const HexGeometry* G, TieWork& W) {
    if (G != nullptr) hexStiffness(S, e, *G, W.stiff);  // the same integration as the untied solid
    else hexStiffness(S, e, R, W.stiff);
    if (S.ISTEEL != 0) TBOND(S, e, b);
    TIETR(S, e, b, W.TT);
    tie_detail::condense(W.TT, W.stiff.EKE, W.A, W.KC);
    tie_detail::tiedHostDofs(S, e, W.LMT);
    tie_detail::beamTieDofs(S, b, 21, W.LMT);
    tie_detail::assembleCondensed(S, W.LMT, W.KC);
}

}  // namespace

namespace {

void tiedElements(ModelStore& S, const HexGeometry* G) {
    HexRule R;
    TieWork W;
    GAUSS8(R);
    for (int e = 1; e <= S.NEL; ++e) {
        if (S.ISURF(e) == 0) continue;
        TIEK(S, e, S.IBEAM(e), R, G, W);
    }
}

}  // namespace

void STIFT(ModelStore& S) { tiedElements(S, nullptr); }

void STIFT(ModelStore& S, const HexGeometry& G) { tiedElements(S, &G); }

void TIETR(const ModelStore& S, int e, int b, Mat<double, 23, 24>& TT) {
    TT.fill(0.0);
    tie_detail::fillSolidTieRows(S, e, b, 20, TT);
}

}  // namespace ts
