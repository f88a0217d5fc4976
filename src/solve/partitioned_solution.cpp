#include <cstdio>
#include <string>

#include "io/fatal.hpp"
#include "io/records.hpp"
#include "linalg/dense_lu.hpp"
#include "model/dof_names.hpp"
#include "solve/free_block.hpp"
#include "solve/system.hpp"

namespace ts {

namespace {

// What the user is told on standard error when the free block of a step
// cannot be factorised (the console keeps its one WRONG record): the step,
// the degree of freedom whose pivot vanished, what to look at, and what the
// stop leaves in the folder.
std::string singularStepNote(const ModelStore& S, int IND) {
    char day[40], eps[16];
    std::snprintf(day, sizeof day, "%.3f", S.TIME);
    std::snprintf(eps, sizeof eps, "%.0e", PIVOT_EPS);
    const std::string step =
        "step " + std::to_string(S.ITS) + " (to time point " + std::to_string(S.ITS + 1) + ", day " + day + ")";
    std::string where;
    if (IND == STATUS_BAD_ARGUMENTS) {
        where = "its free block has " + std::to_string(S.NFRE) + " equation(s), fewer than the two the solver takes";
    } else {
        const int dof = dofOfEquation(S, S.LFRE(IND));
        where = "the pivot of free equation " + std::to_string(IND) + ", " + describeDof(S, dof) +
                ", is below " + eps + " or lost to rounding";
    }
    return "the system of " + step + " is singular: " + where +
           ". Look at what stiffens that node in this step: the Young's modulus ETAB of its lifts at time "
           "point " + std::to_string(S.ITS + 1) + " against the others', their Poisson's ratios, the joint "
           "stiffness PKN and the load factors of the highest placed lift. The result files hold the steps "
           "before it; the files of an earlier run of this name have been replaced";
}

void sizeCalmatWork(CalmatWork& W, int NEQ) {
    if (W.XEQ.size() >= NEQ) return;
    for (Vec<double>* v : {&W.XEQ, &W.YEQ, &W.PF, &W.KUR, &W.BF, &W.UR, &W.KRF, &W.KRR, &W.RR}) v->resize(NEQ);
}

// The coupling products of the partitioned solution from the dense GK: they
// run down the columns of GK (column-major), one accumulator per row; each
// sum adds its terms in ascending order.
void couplingDense(const ModelStore& S, CalmatWork& W, bool reactions) {
    const int F = S.NFRE, R = S.NRES;
    if (!reactions) {
        for (int i = 1; i <= R; ++i) {
            const double u = W.UR(i);
            const double* col = &S.GK(1, F + i);
            for (int j = 1; j <= F; ++j) W.KUR(j) += col[j - 1] * u;
        }
        return;
    }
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

// The same products from the sparse KSP, column by column in the same order,
// so that every sum adds the same nonzero terms in the same order.
void couplingSparse(const ModelStore& S, CalmatWork& W, bool reactions) {
    const int F = S.NFRE, N = S.NEQ;
    const std::vector<int>& cs = S.KSP.colStart();
    const std::vector<int>& ri = S.KSP.rowIndex();
    const std::vector<double>& v = S.KSP.values();
    auto column = [&](int j, auto&& f) {  // j 1-based; f(row 1-based, value)
        for (int p = cs[static_cast<std::size_t>(j) - 1]; p < cs[static_cast<std::size_t>(j)]; ++p)
            f(ri[static_cast<std::size_t>(p)] + 1, v[static_cast<std::size_t>(p)]);
    };
    // The free rows of a column come first and its restrained rows last
    // (rows ascending): each product visits only the rows it needs.
    if (!reactions) {
        for (int c = F + 1; c <= N; ++c) {
            const double u = W.UR(c - F);
            for (int p = cs[static_cast<std::size_t>(c) - 1];
                 p < cs[static_cast<std::size_t>(c)] && ri[static_cast<std::size_t>(p)] < F; ++p)
                W.KUR(ri[static_cast<std::size_t>(p)] + 1) += v[static_cast<std::size_t>(p)] * u;
        }
        return;
    }
    for (int j = 1; j <= F; ++j) {
        const double x = W.BF(j);
        const int begin = cs[static_cast<std::size_t>(j) - 1];
        int p = cs[static_cast<std::size_t>(j)];
        while (p > begin && ri[static_cast<std::size_t>(p) - 1] >= F) --p;
        for (; p < cs[static_cast<std::size_t>(j)]; ++p)
            W.KRF(ri[static_cast<std::size_t>(p)] + 1 - F) += v[static_cast<std::size_t>(p)] * x;
    }
    for (int c = F + 1; c <= N; ++c) {
        const double u = W.UR(c - F);
        column(c, [&](int r, double k) {
            if (r > F) W.KRR(r - F) += k * u;
        });
    }
}

void coupling(const ModelStore& S, CalmatWork& W, bool reactions) {
    if (S.GK.empty()) couplingSparse(S, W, reactions);
    else couplingDense(S, W, reactions);
}

}  // namespace

void CALMAT(ModelStore& S, Workspace& WS, int ITER, bool refactor) {
    CalmatWork& W = WS.calmat;
    sizeCalmatWork(W, S.NEQ);
    const int F = S.NFRE, R = S.NRES;
    const bool firstPass = (ITER == 0);
    W.XEQ.clear(S.NEQ);
    W.YEQ.clear(S.NEQ);
    S.DUEQ.clear(S.NEQ);

    for (int j = 1; j <= F; ++j) W.PF(j) = firstPass ? S.RHS(S.LFRE(j)) : S.RESID(S.LFRE(j));
    for (int i = 1; i <= R; ++i) W.UR(i) = firstPass ? S.PRESC(S.LRES(i)) : 0.0;
    W.KUR.clear(F);
    coupling(S, W, false);
    for (int j = 1; j <= F; ++j) W.BF(j) = W.PF(j) - W.KUR(j);

    int IND = (firstPass || refactor) ? 0 : 1;
    if (IND == 0) S.IPIV.clear(F);
    io::OutputFile& con = io::OutputFile::console();
    con.write("1X,13X,'Before LEQLUD IND=',I12", {static_cast<long long>(IND)});
    solveFreeBlock(S, WS, W.BF.data(), IND);
    con.write("1X,13X,'After  LEQLUD'", {});
    if (IND != 0) {
        warn(singularStepNote(S, IND));
        fatalStop("WRONG" + io::formatInt(IND, 12));
    }

    // Reactions of the restrained equations: the coupling rows times the
    // free solution plus the restrained block times the prescribed values.
    W.KRF.clear(R);
    W.KRR.clear(R);
    if (R > 0) coupling(S, W, true);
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
