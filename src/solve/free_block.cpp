#include "solve/free_block.hpp"

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <cmath>
#include <vector>

#include "solve/system.hpp"

namespace ts {

namespace {

using SpMat = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// The sparse factors of the step and what is needed to reuse them.  The
// pattern of the free block is the same in every step of a run, so the
// ordering and the symbolic factorisation are done once and only the
// numerical factorisation is repeated.
struct SparseFactor {
    SpMat A;                                     // lower triangle of the free block
    Eigen::SimplicialLDLT<SpMat, Eigen::Lower> ldlt;
    std::vector<int> colStart, rowIndex;         // pattern of the last analysis
    bool analysed = false;
    bool active = false;                         // the step's factors are these
    std::vector<double> work;                    // permuted right-hand side
};
SparseFactor SF;

// Scans the lower triangle of the free block; returns true when its pattern
// equals the analysed one (then the values went straight into A).
bool gatherLowerTriangle(const ModelStore& S, int F, std::vector<int>& colStart,
                         std::vector<int>& rowIndex, std::vector<double>& values) {
    colStart.assign(1, 0);
    rowIndex.clear();
    values.clear();
    for (int j = 1; j <= F; ++j) {
        const double* col = &S.GK(1, j);
        for (int i = j; i <= F; ++i) {
            if (col[i - 1] != 0.0) {
                rowIndex.push_back(i - 1);
                values.push_back(col[i - 1]);
            }
        }
        colStart.push_back(static_cast<int>(rowIndex.size()));
    }
    return SF.analysed && colStart == SF.colStart && rowIndex == SF.rowIndex;
}

// Ratio of a pivot to the diagonal entry it came from below which the
// pivot is rounding left over from a dependent equation, not stiffness.
constexpr double PIVOT_LOSS_LIMIT = 1.0e-11;

// Diagonal entry of column j (0-based) of the lower triangle A.
double diagonalOf(const SpMat& A, int j) {
    const int p = A.outerIndexPtr()[j];
    return (p < A.outerIndexPtr()[j + 1] && A.innerIndexPtr()[p] == j) ? A.valuePtr()[p] : 0.0;
}

// A factor is trusted when the factorisation succeeded and every pivot of D
// is finite, above the solver's threshold and not lost to cancellation
// against its own diagonal entry: the free block of a sound model is
// positive definite.  Anything else is left to LEQLUD, whose rule decides.
bool trusted() {
    if (SF.ldlt.info() != Eigen::Success) return false;
    const auto& D = SF.ldlt.vectorD();
    const auto& Pinv = SF.ldlt.permutationPinv().indices();
    const bool permuted = Pinv.size() == D.size();
    for (int k = 0; k < static_cast<int>(D.size()); ++k) {
        const double d = D(k);
        const double diag = std::fabs(diagonalOf(SF.A, permuted ? Pinv(k) : k));
        if (!std::isfinite(d) || !(d > LEQ_EPS) || d < PIVOT_LOSS_LIMIT * diag) return false;
    }
    return true;
}

bool factorSparse(const ModelStore& S, int F) {
    static std::vector<int> colStart, rowIndex;
    static std::vector<double> values;
    const bool samePattern = gatherLowerTriangle(S, F, colStart, rowIndex, values);
    if (!samePattern) {
        SF.A.resize(F, F);
        SF.A.resizeNonZeros(static_cast<Eigen::Index>(values.size()));
        std::copy(colStart.begin(), colStart.end(), SF.A.outerIndexPtr());
        std::copy(rowIndex.begin(), rowIndex.end(), SF.A.innerIndexPtr());
        std::copy(values.begin(), values.end(), SF.A.valuePtr());
        SF.ldlt.analyzePattern(SF.A);
        SF.colStart = colStart;
        SF.rowIndex = rowIndex;
        SF.analysed = true;
    } else {
        std::copy(values.begin(), values.end(), SF.A.valuePtr());
    }
    SF.ldlt.factorize(SF.A);
    SF.work.resize(static_cast<std::size_t>(F));
    return trusted();
}

// x = A^-1 b with the factors P A P^T = L D L^T, in place and without any
// allocation (the correction passes call it once each).
void solveSparse(double* b, int F) {
    const auto& P = SF.ldlt.permutationP().indices();
    const bool permuted = P.size() == F;  // no permutation: the natural order
    const SpMat& L = SF.ldlt.matrixL().nestedExpression();
    const auto& D = SF.ldlt.vectorD();
    double* y = SF.work.data();
    for (int i = 0; i < F; ++i) y[permuted ? P(i) : i] = b[i];
    const int* Lp = L.outerIndexPtr();
    const int* Li = L.innerIndexPtr();
    const double* Lx = L.valuePtr();
    for (int j = 0; j < F; ++j) {  // unit lower triangle, by columns
        const double yj = y[j];
        for (int p = Lp[j]; p < Lp[j + 1]; ++p)
            if (Li[p] > j) y[Li[p]] -= Lx[p] * yj;
    }
    for (int i = 0; i < F; ++i) y[i] /= D(i);
    for (int j = F - 1; j >= 0; --j) {  // its transpose, by the same columns
        double yj = y[j];
        for (int p = Lp[j]; p < Lp[j + 1]; ++p)
            if (Li[p] > j) yj -= Lx[p] * y[Li[p]];
        y[j] = yj;
    }
    for (int i = 0; i < F; ++i) b[i] = y[permuted ? P(i) : i];
}

void solveDense(ModelStore& S, double* BF, int& IND) {
    double DET = 0.0;  // no determinant wanted
    LEQLUD(S.GK.data(), MXDOF, S.NFRE, BF, MXDOF, 1, DET, S.IPIV.data(), LEQ_EPS, IND);
}

}  // namespace

bool freeBlockIsSparse() { return SF.active; }

void solveFreeBlock(ModelStore& S, double* BF, int& IND) {
    const int F = S.NFRE;
    if (IND == 0) {
        // LEQLUD refuses fewer than two equations; so does this path, by
        // leaving such a block to it.
        SF.active = !S.DENSE && F >= 2 && factorSparse(S, F);
    }
    if (!SF.active) {
        solveDense(S, BF, IND);
        return;
    }
    solveSparse(BF, F);
    IND = 0;
}

}  // namespace ts
