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
    for (int j = 1; j <= F; ++j) {
        double kur = 0.0;
        for (int i = 1; i <= R; ++i) kur += S.GK(j, F + i) * W.UR(i);
        W.KUR(j) = kur;
        W.BF(j) = W.PF(j) - kur;
    }

    int IND = firstPass ? 0 : 1;
    if (firstPass) S.IPIV.clear(F);
    io::OutputFile& con = io::OutputFile::console();
    con.write("1X,13X,'Before LEQLUD IND=',I12", {static_cast<long long>(IND)});
    solveFreeBlock(S, W.BF.data(), IND);
    con.write("1X,13X,'After  LEQLUD'", {});
    if (IND != 0) fatalStop("WRONG" + io::formatInt(IND, 12));

    // Reactions of the restrained equations: the coupling rows times the
    // free solution plus the restrained block times the prescribed values.
    for (int i = 1; i <= R; ++i) {
        double krf = 0.0, krr = 0.0;
        for (int j = 1; j <= F; ++j) krf += S.GK(F + i, j) * W.BF(j);
        for (int k = 1; k <= R; ++k) krr += S.GK(F + i, F + k) * W.UR(k);
        W.KRF(i) = krf;
        W.KRR(i) = krr;
        W.RR(i) = krf + krr;
    }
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
