// The two-node beam member: axial force and bending in two planes, no torsion.
// The member matrix is written in the global axes as if the member ran along
// x; only its length comes from the coordinates.
#include <cmath>

#include "beam/beam.hpp"
#include "solve/tie.hpp"

namespace ts {

namespace {

// 1/sqrt(3) to double precision: the two-point rule of the member.
constexpr double BEAM_GAUSS = 0.5773502691896258;

// Element position of each local dof: local order (u1, u2, v1, thz1, v2, thz2,
// w1, thy1, w2, thy2), element order (u, v, w, thx, thy, thz) per node.
constexpr int LOCAL_TO_ELEMENT[10] = {1, 7, 2, 6, 8, 12, 3, 5, 9, 11};

// Scratch of the member routines; one member at a time.
struct BeamWork {
    BeamRows R;
    Mat<double, 10, 10> EKL;  // member matrix, local order
    Mat<double, 12, 12> EKG;  // member matrix, node-wise order
    Vec<int, 12> LMB;         // global dofs of the 12 element dofs
    Vec<double, 12> UE;       // dof increments of the pass
    Vec<double, 12> FE;       // internal forces
};

struct MemberGeometry {
    int r = 0;  // connectivity record
    double L = 0.0, L2 = 0.0, L3 = 0.0;
};

MemberGeometry memberGeometry(const ModelStore& S, int e) {
    MemberGeometry G;
    G.r = S.NEL + S.NSEL + e;
    const int j1 = S.ICON(1, G.r);
    const int j2 = S.ICON(2, G.r);
    const double dx = S.CX(j2) - S.CX(j1);
    const double dy = S.CY(j2) - S.CY(j1);
    const double dz = S.CZ(j2) - S.CZ(j1);
    G.L = std::sqrt(dx * dx + dy * dy + dz * dz);
    G.L2 = G.L * G.L;
    G.L3 = G.L * G.L2;
    return G;
}

// Global dofs of the member of record r: six per node, node 1 then node 2.
void memberDofs(const ModelStore& S, int r, Vec<int, 12>& LMB) {
    for (int node = 1; node <= 2; ++node) {
        const int d0 = beamDof0(S, S.ICON(node, r));
        for (int i = 1; i <= 6; ++i) LMB(6 * (node - 1) + i) = d0 + i;
    }
}

}  // namespace

void BVECB(BeamRows& R, double L, double L2, double L3, int IG) {
    if (IG == 1) R.XG = L * 0.5 - (L * BEAM_GAUSS) * 0.5;
    if (IG == 2) R.XG = L * 0.5 + (L * BEAM_GAUSS) * 0.5;
    const double XG = R.XG;
    R.BBA(1) = -1.0 / L;
    R.BBA(2) = 1.0 / L;
    // Curvatures are minus the second derivatives of the Hermite cubics; the
    // rotation terms change sign between the planes because thz = dv/dx while
    // thy = -dw/dx.
    R.BBV(1) = 6.0 / L2 - 12.0 * XG / L3;
    R.BBV(2) = 4.0 / L - 6.0 * XG / L2;
    R.BBV(3) = 12.0 * XG / L3 - 6.0 / L2;
    R.BBV(4) = 2.0 / L - 6.0 * XG / L2;
    R.BBW(1) = R.BBV(1);
    R.BBW(2) = 6.0 * XG / L2 - 4.0 / L;
    R.BBW(3) = R.BBV(3);
    R.BBW(4) = 6.0 * XG / L2 - 2.0 / L;
}

void STIFB(ModelStore& S) {
    BeamWork W;
    for (int e = 1; e <= S.NBEL; ++e) {
        const MemberGeometry G = memberGeometry(S, e);
        const double L = G.L;
        W.EKL.fill(0.0);
        for (int ig = 1; ig <= 2; ++ig) {
            BVECB(W.R, L, G.L2, G.L3, ig);
            const BeamRows& R = W.R;
            // Unit Gauss weights times the Jacobian L/2.
            for (int i = 1; i <= 2; ++i)
                for (int j = 1; j <= 2; ++j) W.EKL(i, j) += ((R.BBA(i) * R.BBA(j)) * S.BEA(e)) * L * 0.5;
            for (int k = 1; k <= 4; ++k) {
                for (int l = 1; l <= 4; ++l) {
                    W.EKL(2 + k, 2 + l) += ((R.BBV(k) * R.BBV(l)) * S.BEIZ(e)) * L * 0.5;
                    W.EKL(2 + k, 6 + l) += ((R.BBV(k) * R.BBW(l)) * S.BEIYZ(e)) * L * 0.5;
                    W.EKL(6 + k, 2 + l) += ((R.BBW(k) * R.BBV(l)) * S.BEIYZ(e)) * L * 0.5;
                    W.EKL(6 + k, 6 + l) += ((R.BBW(k) * R.BBW(l)) * S.BEIY(e)) * L * 0.5;
                }
            }
        }
        // Rows and columns of thx stay zero: the member has no torsional stiffness.
        W.EKG.fill(0.0);
        for (int p = 1; p <= 10; ++p)
            for (int q = 1; q <= 10; ++q)
                W.EKG(LOCAL_TO_ELEMENT[p - 1], LOCAL_TO_ELEMENT[q - 1]) = W.EKL(p, q);
        memberDofs(S, G.r, W.LMB);
        scatter(S, W.LMB, W.EKG);
    }
}

void STRNB(const Vec<double, 12>& UE, const BeamRows& R, double& eps, double& kv, double& kw) {
    eps += R.BBA(1) * UE(1);
    eps += R.BBA(2) * UE(7);
    kv += R.BBV(1) * UE(2);
    kv += R.BBV(2) * UE(6);
    kv += R.BBV(3) * UE(8);
    kv += R.BBV(4) * UE(12);
    kw += R.BBW(1) * UE(3);
    kw += R.BBW(2) * UE(5);
    kw += R.BBW(3) * UE(9);
    kw += R.BBW(4) * UE(11);
}

void FINTB(ModelStore& S) {
    BeamWork W;
    for (int e = 1; e <= S.NBEL; ++e) {
        const MemberGeometry G = memberGeometry(S, e);
        const int r = G.r;
        const double L = G.L;
        memberDofs(S, r, W.LMB);
        for (int i = 1; i <= 12; ++i) W.UE(i) = S.DUDOF(W.LMB(i));
        W.FE.fill(0.0);
        for (int g = 1; g <= 2; ++g) {
            BVECB(W.R, L, G.L2, G.L3, g);
            const BeamRows& R = W.R;
            double eps = 0.0, kv = 0.0, kw = 0.0;
            STRNB(W.UE, R, eps, kv, kw);
            // Section forces are totals: every pass adds its increment.  Only
            // the axial force and the x-z moment are carried.
            S.BNF(g, r) += S.BEA(e) * eps;
            S.BMF(g, r) += S.BEIY(e) * kw;
            const double N = S.BNF(g, r);
            const double M = S.BMF(g, r);
            W.FE(1) += (R.BBA(1) * N) * L * 0.5;
            W.FE(7) += (R.BBA(2) * N) * L * 0.5;
            W.FE(3) += (R.BBW(1) * M) * L * 0.5;
            W.FE(5) += (R.BBW(2) * M) * L * 0.5;
            W.FE(9) += (R.BBW(3) * M) * L * 0.5;
            W.FE(11) += (R.BBW(4) * M) * L * 0.5;
        }
        for (int i = 1; i <= 12; ++i) S.FIDOF(W.LMB(i)) += W.FE(i);
    }
}

}  // namespace ts
