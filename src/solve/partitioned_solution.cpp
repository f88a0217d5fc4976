#include "io/fatal.hpp"
#include "io/records.hpp"
#include "solve/free_block.hpp"
#include "solve/system.hpp"

namespace ts {

namespace {

// Working vectors of the partitioned solution, allocated once for the run.
struct CalmatWork {
    Vec<double, MXDOF> XEQ, YEQ;       // by equation: displacement, force (reaction or load)
    Vec<double, MXDOF> PF, KUR, BF;    // by free equation
    Vec<double, MXDOF> UR, KRF, KRR, RR;  // by restrained equation
};
CalmatWork W;

}  // namespace

void CALMAT(ModelStore& S, int ITER, int step) {
    (void)step;
    const int F = S.NFRE, R = S.NRES;
    const bool firstPass = (ITER == 0);
    W.XEQ.clear(S.NEQ);
    W.YEQ.clear(S.NEQ);
    S.DUEQ.clear(S.NEQ);

    for (int j = 1; j <= F; ++j) W.PF(j) = firstPass ? S.RHS(S.LFRE(j)) : S.RESID(S.LFRE(j));
    for (int i = 1; i <= R; ++i) W.UR(i) = firstPass ? S.PRESC(S.LRES(i)) : 0.0;
    // The coupling products run down the columns of GK (column-major), one
    // accumulator per row; each sum still adds its terms in ascending order.
    W.KUR.clear(F);
    for (int i = 1; i <= R; ++i) {
        const double u = W.UR(i);
        const double* col = &S.GK(1, F + i);
        for (int j = 1; j <= F; ++j) W.KUR(j) += col[j - 1] * u;
    }
    for (int j = 1; j <= F; ++j) W.BF(j) = W.PF(j) - W.KUR(j);

    int IND = firstPass ? 0 : 1;
    if (firstPass) S.IPIV.clear(F);
    io::OutputFile& con = io::OutputFile::console();
    con.write("1X,13X,'Before LEQLUD IND=',I12", {static_cast<long long>(IND)});
    solveFreeBlock(S, W.BF.data(), IND);
    con.write("1X,13X,'After  LEQLUD'", {});
    if (IND != 0) fatalStop("WRONG" + io::formatInt(IND, 12));

    // Reactions of the restrained equations: the coupling rows times the
    // free solution plus the restrained block times the prescribed values.
    W.KRF.clear(R);
    W.KRR.clear(R);
    if (R > 0) {
        for (int j = 1; j <= F; ++j) {
            const double x = W.BF(j);
            const double* col = &S.GK(F + 1, j);
            for (int i = 1; i <= R; ++i) W.KRF(i) += col[i - 1] * x;
        }
        for (int k = 1; k <= R; ++k) {
            const double u = W.UR(k);
            const double* col = &S.GK(F + 1, F + k);
            for (int i = 1; i <= R; ++i) W.KRR(i) += col[i - 1] * u;
        }
    }
    for (int i = 1; i <= R; ++i) W.RR(i) = W.KRF(i) + W.KRR(i);
    for (int i = 1; i <= R; ++i) {
        W.XEQ(S.LRES(i)) = W.UR(i);
        W.YEQ(S.LRES(i)) = W.RR(i);
    }
    for (int j = 1; j <= F; ++j) {
        W.XEQ(S.LFRE(j)) = W.BF(j);
        W.YEQ(S.LFRE(j)) = W.PF(j);
    }
    for (int q = 1; q <= S.NEQ; ++q) S.DUEQ(q) = W.XEQ(q);

    if (firstPass) {
        // loads at the free equations, reactions at the restrained ones
        for (int q = 1; q <= S.NEQ; ++q) S.FTOT(q) += W.YEQ(q);
    } else {
        // a correction pass moves only the reactions
        for (int i = 1; i <= R; ++i) S.FTOT(S.LRES(i)) -= S.RESID(S.LRES(i));
    }
}

}  // namespace ts
