#pragma once
// Pieces shared by the tie of a solid element and the tie of a bar in it:
// the plane-section rows of the element's 24 displacements and the reduced
// dof list of the element's nodes.
#include "model/arrays.hpp"
#include "model/store.hpp"
#include "solve/tie.hpp"

namespace ts::tie_detail {

// Fills the solid columns 1..24 of a cleared tie matrix: rows 1..20 keep the
// element displacements that stay free (ascending columns), and rows
// beamRow + 1..3 carry the slaved face x-displacements into the beam node's
// u, thy and thz.  Any other tie code leaves the matrix as it is.
template <int R, int C>
void fillSolidTieRows(const ModelStore& S, int e, int b, int beamRow, Mat<double, R, C>& T) {
    const int* face = tiedFaceNodes(S.ISURF(e));
    if (face == nullptr) return;
    bool slaved[25] = {};
    for (int k = 0; k < 4; ++k) slaved[3 * (face[k] - 1) + 1] = true;
    int row = 0;
    for (int col = 1; col <= 24; ++col)
        if (!slaved[col]) T(++row, col) = 1.0;

    // the face rows of the tie: u, thy, thz of the beam node
    Mat<double, 4, 6> TM;
    TIEFC(S, e, b, TM);
    for (int k = 1; k <= 4; ++k) {
        const int col = 3 * (face[k - 1] - 1) + 1;
        T(beamRow + 1, col) = TM(k, 1);
        T(beamRow + 2, col) = TM(k, 5);
        T(beamRow + 3, col) = TM(k, 6);
    }
}

// Reduced dofs of the element's nodes, LM(1..20): y and z only for a node
// whose x follows a beam node.  The model generation slaves exactly the four
// face nodes; should it ever slave fewer, the list is cut at 20 entries rather
// than run into the beam dofs that follow it.
template <int N>
void tiedHostDofs(const ModelStore& S, int e, Vec<int, N>& LM) {
    static_assert(N >= 20);
    int i = 0;
    auto append = [&](int dof) {
        if (i < 20) LM(++i) = dof;
    };
    for (int k = 1; k <= 8; ++k) {
        const int n = S.ICON(k, e);
        if (S.IDN(n) == 0) append(3 * n - 2);
        append(3 * n - 1);
        append(3 * n);
    }
}

// Condensation of an element matrix K (C x C) by a tie matrix TT (R x C):
// KC = TT * K * TT^T, through the product A = TT * K; every sum starts from
// zero and runs in ascending order.  The sums run over the nonzero entries
// of TT's rows only (most rows are those of the identity): the products
// they skip are zeros, which add nothing to a sum that starts at 0.0, so
// the bits are those of the full sums (K finite).
template <int R, int C>
void condense(const Mat<double, R, C>& TT, const Mat<double, C, C>& K, Mat<double, R, C>& A,
              Mat<double, R, R>& KC) {
    int cols[R][C];  // cols[i - 1][0..count - 1]: the k with TT(i, k) != 0, ascending
    int count[R];
    for (int i = 1; i <= R; ++i) {
        count[i - 1] = 0;
        for (int k = 1; k <= C; ++k)
            if (TT(i, k) != 0.0) cols[i - 1][count[i - 1]++] = k;
    }
    for (int i = 1; i <= R; ++i) {
        for (int j = 1; j <= C; ++j) {
            double t = 0.0;
            for (int n = 0; n < count[i - 1]; ++n) t += TT(i, cols[i - 1][n]) * K(cols[i - 1][n], j);
            A(i, j) = t;
        }
    }
    for (int i = 1; i <= R; ++i) {
        for (int j = 1; j <= R; ++j) {
            double t = 0.0;
            for (int n = 0; n < count[j - 1]; ++n) t += A(i, cols[j - 1][n]) * TT(j, cols[j - 1][n]);
            KC(i, j) = t;
        }
    }
}

// The three tied dofs of beam node b (u, thy, thz) at LM(first..first + 2):
// the reduced dofs that carry the plane section.
template <int N>
void beamTieDofs(const ModelStore& S, int b, int first, Vec<int, N>& LM) {
    const int d0 = beamDof0(S, b);
    LM(first) = d0 + 1;      // u
    LM(first + 1) = d0 + 5;  // thy
    LM(first + 2) = d0 + 6;  // thz
}

// Adds the condensed matrix KC at the dofs LM into the global matrix.
template <int N>
void assembleCondensed(ModelStore& S, const Vec<int, N>& LM, const Mat<double, N, N>& KC) {
    scatter(S, LM, KC);
}

}  // namespace ts::tie_detail
