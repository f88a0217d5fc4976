#include "solve/system.hpp"

namespace ts {

void NUMEQ(ModelStore& S) {
    const int NN = S.NNODE + S.NSNODE;
    int c = 0, z = 0, r = 0, f = 0, zr = 0, zf = 0;
    // Records whether each dof is restrained, for the position walk below
    // (an eliminated dof is one without an equation).
    Vec<char> restrained;
    restrained.resize(3 * NN + (S.IBMFAM != 0 ? 6 * S.NBNODE : 0));

    auto number = [&](bool isRestrained, bool isEliminated) {
        restrained(c) = isRestrained;
        if (isEliminated) {
            ++z;
            if (isRestrained) ++zr; else ++zf;
        }
        if (isRestrained) {
            ++r;
            if (isEliminated) S.IEQ(c) = 0;
            else { S.IEQ(c) = c - z; S.LRES(r - zr) = c - z; }
        } else {
            ++f;
            if (isEliminated) S.IEQ(c) = 0;
            else { S.IEQ(c) = c - z; S.LFRE(f - zf) = c - z; }
        }
    };

    for (int n = 1; n <= NN; ++n) {
        for (int m = 1; m <= 3; ++m) {
            ++c;
            number(S.IB(m, n) == 1, m == 1 && S.IDN(n) == 1);
        }
    }
    if (S.IBMFAM != 0) {
        for (int b = 1; b <= S.NBNODE; ++b) {
            for (int m = 1; m <= 6; ++m) {
                ++c;
                number(S.IB(m, NN + b) == 1, false);  // beam dofs are never eliminated
            }
        }
    }
    S.NDOF = c;
    S.NRES = r - zr;
    S.NFRE = f - zf;
    S.NEQ = S.NRES + S.NFRE;

    // Positions: free dofs in dof order, then restrained ones; an eliminated
    // dof goes beyond NEQ, where the solution never reads.
    int p = 1, e = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const bool wantRestrained = (pass == 1);
        for (int k = 1; k <= S.NDOF; ++k) {
            if (static_cast<bool>(restrained(k)) != wantRestrained) continue;
            if (S.IEQ(k) == 0) {
                ++e;
                S.IPOS(k) = S.NEQ + e;
            } else {
                S.IPOS(k) = p - e;
            }
            ++p;
        }
    }
}

}  // namespace ts
