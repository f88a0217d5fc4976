#include "solve/free_block.hpp"

#include <dlfcn.h>
#include <suitesparse/cholmod.h>

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/fatal.hpp"
#include "solve/system.hpp"

namespace ts {

void useOneBlasThread() {
    if (std::getenv("OPENBLAS_NUM_THREADS") != nullptr || std::getenv("OMP_NUM_THREADS") != nullptr) return;
    using SetThreads = void (*)(int);
    if (void* f = dlsym(RTLD_DEFAULT, "openblas_set_num_threads")) reinterpret_cast<SetThreads>(f)(1);
}

using SpMat = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// CHOLMOD's supernodal Cholesky factorisation with a nested-dissection
// ordering (METIS): for blocks beyond the old capacity, where it is many
// times faster than the simplicial LDL^T (see the benchmark).
struct SupernodalFactor {
    cholmod_common c{};
    cholmod_sparse* A = nullptr;  // lower triangle of the free block
    cholmod_factor* L = nullptr;
    // right-hand side, solution and the solve's workspace, kept from solve
    // to solve so that a correction pass allocates nothing
    cholmod_dense *B = nullptr, *X = nullptr, *Y = nullptr, *E = nullptr;
    bool started = false;

    SupernodalFactor() = default;
    SupernodalFactor(const SupernodalFactor&) = delete;
    SupernodalFactor& operator=(const SupernodalFactor&) = delete;
    ~SupernodalFactor() { release(); }
    void release() {
        for (cholmod_dense** d : {&B, &X, &Y, &E})
            if (*d != nullptr) cholmod_free_dense(d, &c);
        if (L != nullptr) cholmod_free_factor(&L, &c);
        if (A != nullptr) cholmod_free_sparse(&A, &c);
        if (started) cholmod_finish(&c);
        started = false;
    }
    void start() {
        if (started) return;
        cholmod_start(&c);
        c.print = 0;
        c.supernodal = CHOLMOD_SUPERNODAL;
        c.nmethods = 1;
        c.method[0].ordering = CHOLMOD_METIS;
        c.postorder = 1;
        started = true;
    }
};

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
    std::vector<int> gatheredStart, gatheredRows;  // the block of this step
    std::vector<double> gatheredValues;
    Mat<double> dense;                           // free block for the dense LU when there is no GK
    bool supernodal = false;                     // the factors are CHOLMOD's (a block beyond MXDOF)
    SupernodalFactor sn;
};

Workspace::Workspace() : factor(std::make_unique<SparseFactor>()) {}
Workspace::~Workspace() = default;

namespace {

// The nonzero entries of the lower triangle of the free block, by columns,
// from the dense GK.
void gatherDense(const ModelStore& S, int F, SparseFactor& SF) {
    for (int j = 1; j <= F; ++j) {
        const double* col = &S.GK(1, j);
        for (int i = j; i <= F; ++i) {
            if (col[i - 1] != 0.0) {
                SF.gatheredRows.push_back(i - 1);
                SF.gatheredValues.push_back(col[i - 1]);
            }
        }
        SF.gatheredStart.push_back(static_cast<int>(SF.gatheredRows.size()));
    }
}

// The same from the sparse KSP: an entry of its pattern that holds an exact
// zero is left out, as the dense gathering leaves it out, so that both give
// the factorisation the same matrix.
void gatherSparse(const SparseStiffness& K, int F, SparseFactor& SF) {
    const std::vector<int>& cs = K.colStart();
    const std::vector<int>& ri = K.rowIndex();
    const std::vector<double>& v = K.values();
    for (int j = 0; j < F; ++j) {
        for (int p = cs[static_cast<std::size_t>(j)]; p < cs[static_cast<std::size_t>(j) + 1]; ++p) {
            const int i = ri[static_cast<std::size_t>(p)];
            if (i < j) continue;
            if (i >= F) break;
            const double x = v[static_cast<std::size_t>(p)];
            if (x != 0.0) {
                SF.gatheredRows.push_back(i);
                SF.gatheredValues.push_back(x);
            }
        }
        SF.gatheredStart.push_back(static_cast<int>(SF.gatheredRows.size()));
    }
}

// Gathers the lower triangle of the free block; returns true when its
// pattern equals the analysed one.
bool gatherLowerTriangle(const ModelStore& S, int F, SparseFactor& SF) {
    SF.gatheredStart.assign(1, 0);
    SF.gatheredRows.clear();
    SF.gatheredValues.clear();
    if (S.GK.empty()) gatherSparse(S.KSP, F, SF);
    else gatherDense(S, F, SF);
    return SF.analysed && SF.gatheredStart == SF.colStart && SF.gatheredRows == SF.rowIndex;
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
bool trusted(const SparseFactor& SF) {
    if (SF.ldlt.info() != Eigen::Success) return false;
    const auto& D = SF.ldlt.vectorD();
    const auto& Pinv = SF.ldlt.permutationPinv().indices();
    const bool permuted = Pinv.size() == D.size();
    for (int k = 0; k < static_cast<int>(D.size()); ++k) {
        const double d = D(k);
        const double diag = std::fabs(diagonalOf(SF.A, permuted ? Pinv(k) : k));
        if (!std::isfinite(d) || !(d > PIVOT_EPS) || d < PIVOT_LOSS_LIMIT * diag) return false;
    }
    return true;
}

// The lower triangle gathered last into CHOLMOD's matrix, analysed when its
// pattern is new; then the numerical factorisation.  Trusted as the LDL^T
// factors are: every pivot (the square of L's diagonal) positive, above the
// threshold and not lost to cancellation against its diagonal entry.
bool factorSupernodal(int F, bool samePattern, SparseFactor& SF) {
    SupernodalFactor& N = SF.sn;
    N.start();
    const std::size_t nnz = SF.gatheredValues.size();
    if (!samePattern || N.A == nullptr) {
        if (N.L != nullptr) cholmod_free_factor(&N.L, &N.c);
        if (N.A != nullptr) cholmod_free_sparse(&N.A, &N.c);
        N.A = cholmod_allocate_sparse(static_cast<std::size_t>(F), static_cast<std::size_t>(F), nnz, 1, 1, -1,
                                      CHOLMOD_REAL, &N.c);
        if (N.A == nullptr) return false;
        std::copy(SF.gatheredStart.begin(), SF.gatheredStart.end(), static_cast<int*>(N.A->p));
        std::copy(SF.gatheredRows.begin(), SF.gatheredRows.end(), static_cast<int*>(N.A->i));
        std::copy(SF.gatheredValues.begin(), SF.gatheredValues.end(), static_cast<double*>(N.A->x));
        N.L = cholmod_analyze(N.A, &N.c);
        if (N.L == nullptr) return false;
    } else {
        std::copy(SF.gatheredValues.begin(), SF.gatheredValues.end(), static_cast<double*>(N.A->x));
    }
    cholmod_factorize(N.A, N.L, &N.c);
    if (N.c.status != CHOLMOD_OK || N.L->minor < N.L->n || !N.L->is_super) return false;
    // pivots by supernode: the diagonal of each column of its dense block
    const int* Perm = static_cast<const int*>(N.L->Perm);
    const int* super = static_cast<const int*>(N.L->super);
    const int* pi = static_cast<const int*>(N.L->pi);
    const int* px = static_cast<const int*>(N.L->px);
    const double* Lx = static_cast<const double*>(N.L->x);
    const int* Ap = static_cast<const int*>(N.A->p);
    const int* Ai = static_cast<const int*>(N.A->i);
    const double* Ax = static_cast<const double*>(N.A->x);
    for (std::size_t s = 0; s < N.L->nsuper; ++s) {
        const int rows = pi[s + 1] - pi[s];
        for (int k = super[s]; k < super[s + 1]; ++k) {
            const int local = k - super[s];
            const double l = Lx[px[s] + static_cast<long>(local) * rows + local];
            const double d = l * l;
            const int col = Perm[k];
            const double diag = (Ap[col] < Ap[col + 1] && Ai[Ap[col]] == col) ? std::fabs(Ax[Ap[col]]) : 0.0;
            if (!std::isfinite(d) || !(d > PIVOT_EPS) || d < PIVOT_LOSS_LIMIT * diag) return false;
        }
    }
    return true;
}

void solveSupernodal(SparseFactor& SF, double* b, int F) {
    SupernodalFactor& N = SF.sn;
    const auto rows = static_cast<std::size_t>(F);
    if (N.B != nullptr && N.B->nrow != rows) cholmod_free_dense(&N.B, &N.c);
    if (N.B == nullptr) N.B = cholmod_allocate_dense(rows, 1, rows, CHOLMOD_REAL, &N.c);
    if (N.B == nullptr) fatalStop("the supernodal solution found no memory for " + std::to_string(F) + " equations");
    std::copy(b, b + F, static_cast<double*>(N.B->x));
    if (!cholmod_solve2(CHOLMOD_A, N.L, N.B, nullptr, &N.X, nullptr, &N.Y, &N.E, &N.c))
        fatalStop("the supernodal solution failed for " + std::to_string(F) + " equations");
    std::copy(static_cast<const double*>(N.X->x), static_cast<const double*>(N.X->x) + F, b);
}

bool factorSparse(const ModelStore& S, int F, SparseFactor& SF) {
    const bool samePattern = gatherLowerTriangle(S, F, SF);
    // Within the old capacity the simplicial LDL^T, whose results the
    // program has always given; beyond it the supernodal factorisation.
    SF.supernodal = F > MXDOF;
    if (SF.supernodal) {
        if (!samePattern) {
            SF.colStart = SF.gatheredStart;
            SF.rowIndex = SF.gatheredRows;
            SF.analysed = true;
        }
        const bool ok = factorSupernodal(F, samePattern, SF);
        SF.gatheredStart.clear();
        SF.gatheredRows.clear();
        SF.gatheredValues.clear();
        return ok;
    }
    if (!samePattern) {
        SF.A.resize(F, F);
        SF.A.resizeNonZeros(static_cast<Eigen::Index>(SF.gatheredValues.size()));
        std::copy(SF.gatheredStart.begin(), SF.gatheredStart.end(), SF.A.outerIndexPtr());
        std::copy(SF.gatheredRows.begin(), SF.gatheredRows.end(), SF.A.innerIndexPtr());
        std::copy(SF.gatheredValues.begin(), SF.gatheredValues.end(), SF.A.valuePtr());
        SF.ldlt.analyzePattern(SF.A);
        SF.colStart.swap(SF.gatheredStart);
        SF.rowIndex.swap(SF.gatheredRows);
        SF.analysed = true;
    } else {
        std::copy(SF.gatheredValues.begin(), SF.gatheredValues.end(), SF.A.valuePtr());
    }
    SF.gatheredStart.clear();
    SF.gatheredRows.clear();
    SF.gatheredValues.clear();
    SF.ldlt.factorize(SF.A);
    SF.work.resize(static_cast<std::size_t>(F));
    return trusted(SF);
}

// x = A^-1 b with the factors P A P^T = L D L^T, in place and without any
// allocation (the correction passes call it once each).
void solveSparse(SparseFactor& SF, double* b, int F) {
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

// The free block as a dense matrix for LEQLUD, from the sparse KSP: only
// within the old capacity of the dense solver.
void denseFromSparse(const ModelStore& S, int F, SparseFactor& SF) {
    if (F > MXDOF) {
        fatalStop("the sparse factorisation of the free block of step " + std::to_string(S.ITS) + " (" +
                  std::to_string(F) + " equations) cannot be trusted (a pivot that is not positive: is the model "
                  "held against every rigid motion?), and the dense solver that would decide takes at most " +
                  std::to_string(MXDOF) + " equations: the run stops; the results of the earlier steps are kept");
    }
    SF.dense.resize(F, F);
    const std::vector<int>& cs = S.KSP.colStart();
    const std::vector<int>& ri = S.KSP.rowIndex();
    const std::vector<double>& v = S.KSP.values();
    for (int j = 0; j < F; ++j) {
        for (int p = cs[static_cast<std::size_t>(j)]; p < cs[static_cast<std::size_t>(j) + 1]; ++p) {
            const int i = ri[static_cast<std::size_t>(p)];
            if (i >= F) break;
            SF.dense(i + 1, j + 1) = v[static_cast<std::size_t>(p)];
        }
    }
}

void solveDense(ModelStore& S, SparseFactor& SF, double* BF, int& IND) {
    double DET = 0.0;  // no determinant wanted
    const int F = S.NFRE;
    if (!S.GK.empty()) {
        LEQLUD(S.GK.data(), S.GK.rows(), F, BF, S.GK.rows(), 1, DET, S.IPIV.data(), PIVOT_EPS, IND);
        return;
    }
    if (F < 2) {  // LEQLUD refuses it before it reads the matrix
        double none[4] = {};
        LEQLUD(none, 2, F, BF, 2, 1, DET, S.IPIV.data(), PIVOT_EPS, IND);
        return;
    }
    if (IND == 0) denseFromSparse(S, F, SF);
    LEQLUD(SF.dense.data(), F, F, BF, F, 1, DET, S.IPIV.data(), PIVOT_EPS, IND);
}

}  // namespace

bool freeBlockIsSparse(const Workspace& WS) { return WS.factor->active; }

void solveFreeBlock(ModelStore& S, Workspace& WS, double* BF, int& IND) {
    SparseFactor& SF = *WS.factor;
    const int F = S.NFRE;
    if (IND == 0) {
        SF.active = false;
        // LEQLUD refuses fewer than two equations; so does this path, by
        // leaving such a block to it.
        if (!S.DENSE && F >= 2) {
            const auto t0 = std::chrono::steady_clock::now();
            SF.active = factorSparse(S, F, SF);
            WS.times.factor += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (!SF.active) {
                ++WS.fallbacks;
                std::fprintf(stderr,
                             "%s: step %d: the sparse LDL^T factors of the free block (%d equations) "
                             "cannot be trusted; the step is solved by the dense LU (LEQLUD)\n",
                             std::string(programName()).c_str(), S.ITS, F);
            }
        }
    }
    if (!SF.active) {
        solveDense(S, SF, BF, IND);
        return;
    }
    if (SF.supernodal) solveSupernodal(SF, BF, F);
    else solveSparse(SF, BF, F);
    IND = 0;
}

}  // namespace ts
