#include "solve/free_block.hpp"

#include <dlfcn.h>
#include <suitesparse/cholmod.h>
#include <unistd.h>

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "io/fatal.hpp"
#include "solve/factor_ahead.hpp"
#include "solve/system.hpp"

namespace ts {

namespace {

bool userChoseBlasThreads() {
    return std::getenv("OPENBLAS_NUM_THREADS") != nullptr || std::getenv("OMP_NUM_THREADS") != nullptr;
}

void setBlasThreads(int n) {
    using SetThreads = void (*)(int);
    if (void* f = dlsym(RTLD_DEFAULT, "openblas_set_num_threads")) reinterpret_cast<SetThreads>(f)(n);
}

}  // namespace

void useOneBlasThread() {
    if (!userChoseBlasThreads()) setBlasThreads(1);
}

using SpMat = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// CHOLMOD's supernodal Cholesky factorisation with a nested-dissection
// ordering (METIS): for blocks beyond the old capacity, where it is many
// times faster than the simplicial LDL^T (see the benchmark).
//
// Its factor is also kept for the matrices that follow.  The stiffness of
// one step differs from the last one factorised by a few per cent of the
// moduli, so the old factor is an excellent preconditioner: the conjugate
// gradients solve the new matrix in a few iterations, each a pair of
// triangular solves and a product with the matrix, where a factorisation
// costs the work of hundreds of them.  The rule of reuse is in
// decideFactorisation.
struct SupernodalFactor {
    cholmod_common c{};
    cholmod_sparse* A = nullptr;  // lower triangle of the free block of the current matrix
    cholmod_factor* L = nullptr;  // factor of the matrix last factorised
    // right-hand side, solution and the solve's workspace, kept from solve
    // to solve so that a correction pass allocates nothing
    cholmod_dense *B = nullptr, *X = nullptr, *Y = nullptr, *E = nullptr;
    // the conjugate gradients' residual, preconditioned residual, direction
    // and the matrix times the direction
    cholmod_dense *R = nullptr, *Z = nullptr, *P = nullptr, *Q = nullptr;
    bool started = false;

    bool iterating = false;     // the current matrix is solved iteratively with L
    int factorNACT = -1;        // highest placed group of the matrix factorised
    double budget = 0.0;        // iterations that cost as much as a factorisation
    double scale = 0.0;         // largest entry of the first solution of the current matrix
    int countedStep = -1;       // the step whose iterations stepIterations counts
    long long stepIterations = 0, lastStepIterations = 0;
    int factorStep = 0;         // the step of the last factorisation
    long long sinceFactor = 0;  // iterations since then

    SupernodalFactor() = default;
    SupernodalFactor(const SupernodalFactor&) = delete;
    SupernodalFactor& operator=(const SupernodalFactor&) = delete;
    ~SupernodalFactor() { release(); }
    void release() {
        for (cholmod_dense** d : {&B, &X, &Y, &E, &R, &Z, &P, &Q})
            if (*d != nullptr) cholmod_free_dense(d, &c);
        if (L != nullptr) cholmod_free_factor(&L, &c);
        if (A != nullptr) cholmod_free_sparse(&A, &c);
        if (started) cholmod_finish(&c);
        started = false;
        iterating = false;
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

// Eigen's simplicial LDL^T with the work around its ordering done once.
// Eigen orders A + A^T of the full symmetric matrix (a transpose and a sum
// of a matrix that is already symmetric) and forms the permuted matrix
// twice, once for the analysis and once for the factorisation.  Here the
// approximate minimum degree ordering is given the full symmetric pattern,
// built directly with the rows of each column ascending as that sum leaves
// them; the permuted matrix is formed once, and Eigen's own analysis and
// numerical factorisation run on it: the same ordering, the same
// operations in the same order, the same bits.
class OrderedLDLT : public Eigen::SimplicialLDLT<SpMat, Eigen::Lower> {
public:
    // Factorises the lower triangle A; orders and analyses it first when
    // its pattern is new.
    void factorise(const SpMat& A, bool newPattern) {
        if (newPattern) order(A);
        permuted.resize(A.rows(), A.cols());
        permuted.selfadjointView<Eigen::Upper>() = A.selfadjointView<Eigen::Lower>().twistedBy(m_P);
        if (newPattern) analyzePattern_preordered(permuted, true);
        factorize_preordered<true>(permuted);
    }

private:
    SpMat full;      // full symmetric pattern: the ordering's input and workspace
    SpMat permuted;  // upper triangle of P A P^T
    std::vector<int> upperCount;

    void order(const SpMat& A) {
        const int n = static_cast<int>(A.cols());
        const int* Ap = A.outerIndexPtr();
        const int* Ai = A.innerIndexPtr();
        upperCount.assign(static_cast<std::size_t>(n), 0);
        for (int p = 0; p < Ap[n]; ++p) ++upperCount[static_cast<std::size_t>(Ai[p])];
        for (int j = 0; j < n; ++j)  // a diagonal entry is not in the upper part
            if (Ap[j] < Ap[j + 1] && Ai[Ap[j]] == j) --upperCount[static_cast<std::size_t>(j)];
        full.resize(n, n);
        full.resizeNonZeros(2 * Ap[n]);
        int* Cp = full.outerIndexPtr();
        int* Ci = full.innerIndexPtr();
        Cp[0] = 0;
        for (int j = 0; j < n; ++j) Cp[j + 1] = Cp[j] + upperCount[static_cast<std::size_t>(j)] + (Ap[j + 1] - Ap[j]);
        full.resizeNonZeros(Cp[n]);
        std::fill(full.valuePtr(), full.valuePtr() + Cp[n], 0.0);
        std::vector<int>& next = upperCount;  // next free place of the upper part of each column
        for (int j = 0; j < n; ++j) next[static_cast<std::size_t>(j)] = Cp[j];
        for (int i = 0; i < n; ++i)  // entry (r, i) below the diagonal is (i, r) above it: rows ascending
            for (int p = Ap[i]; p < Ap[i + 1]; ++p)
                if (Ai[p] > i) Ci[next[static_cast<std::size_t>(Ai[p])]++] = i;
        for (int j = 0; j < n; ++j) std::copy(Ai + Ap[j], Ai + Ap[j + 1], Ci + next[static_cast<std::size_t>(j)]);
        Eigen::internal::minimum_degree_ordering(full, m_Pinv);
        m_P = m_Pinv.inverse();
    }
};

// The sparse factors of the step and what is needed to reuse them.  The
// pattern of the free block is the same in every step of a run, so the
// ordering and the symbolic factorisation are done once and only the
// numerical factorisation is repeated.
struct SparseFactor {
    SpMat A;                                     // lower triangle of the free block
    OrderedLDLT ldlt;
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
// the factorisation the same matrix.  Beyond the old capacity (no dense GK)
// the zeros are kept: the pattern is then that of the step model, the same
// from step to step although springs and bars come and go, so that the
// ordering and the analysis are done once and a factor can serve the
// matrices that follow.
void gatherSparse(const SparseStiffness& K, int F, SparseFactor& SF) {
    const bool keepZeros = F > MXDOF;
    const std::vector<int>& cs = K.colStart();
    const std::vector<int>& ri = K.rowIndex();
    const std::vector<double>& v = K.values();
    for (int j = 0; j < F; ++j) {
        for (int p = cs[static_cast<std::size_t>(j)]; p < cs[static_cast<std::size_t>(j) + 1]; ++p) {
            const int i = ri[static_cast<std::size_t>(p)];
            if (i < j) continue;
            if (i >= F) break;
            const double x = v[static_cast<std::size_t>(p)];
            if (x != 0.0 || keepZeros) {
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

// The conjugate gradients stop when the error left in the solution is below
// this share of it: far below the printed digits, near the rounding of the
// direct solution itself.
constexpr double CG_TOLERANCE = 1.0e-12;
// A solve that needs more iterations than this is given up for a
// factorisation whatever the budget says.
constexpr double MAX_CG_ITERATIONS = 100.0;
// Threads of the BLAS in the numerical factorisation: two when a core is
// idle besides the one this run keeps busy (one-minute load average at most
// the cores less IDLE_SHARE), else one.  Measured at 9,208 equations on
// this 2-core machine under a load of 9: 0.3-1.2 s a factorisation with one
// thread, 0.2-6 s with two, whose waiting threads spin against the other
// work; the solves stay on one thread in any case (see useOneBlasThread).
constexpr int FACTOR_THREADS = 2;
constexpr double IDLE_SHARE = 1.5;

}  // namespace

bool coreFreeBeside(int ownThreads) {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    double load = 0.0;
    if (cores < 2 || getloadavg(&load, 1) != 1) return false;
    return load <= static_cast<double>(cores) - IDLE_SHARE + static_cast<double>(ownThreads);
}

namespace {

int factorThreads() { return coreFreeBeside(1) ? FACTOR_THREADS : 1; }

// Iterations of the preconditioned conjugate gradients that cost as much as
// one numerical factorisation.  Measured on this machine (one BLAS thread,
// history_bench and creep_bench, the factorisation against 20 iterations
// with its factor): 53 at 4,502 equations, 49 at 5,490, 33 at 12,872, 34 at
// 13,368, 38 at 27,704, 35 at 31,404 and 53 at 84,052.  Both take a time
// nearly proportional to the entries of the factor (about 52 ns an entry for
// the factorisation, 1.0 to 1.5 ns for an iteration), so that their ratio
// hardly moves with the size; the flop counts of the analysis predicted
// 12 to 74 for the same blocks.
constexpr double FACTORISATION_ITERATIONS = 40.0;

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
// pattern is new.
bool loadSupernodal(int F, bool samePattern, SparseFactor& SF) {
    SupernodalFactor& N = SF.sn;
    N.start();
    if (samePattern && N.A != nullptr) {
        std::copy(SF.gatheredValues.begin(), SF.gatheredValues.end(), static_cast<double*>(N.A->x));
        return true;
    }
    const std::size_t nnz = SF.gatheredValues.size();
    N.iterating = false;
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
    N.budget = FACTORISATION_ITERATIONS;
    return true;
}

// The numerical factorisation of the current matrix, the BLAS on two
// threads when a core is idle (factorThreads) unless the user has chosen.  Trusted as the LDL^T factors are: every
// pivot (the square of L's diagonal) positive, above the threshold and not
// lost to cancellation against its diagonal entry.
bool factorNumeric(SupernodalFactor& N, const ModelStore& S) {
    const bool threads = !userChoseBlasThreads() && factorThreads() > 1;
    if (threads) setBlasThreads(FACTOR_THREADS);
    cholmod_factorize(N.A, N.L, &N.c);
    if (threads) setBlasThreads(1);
    N.iterating = false;
    N.factorNACT = S.NACT;
    N.factorStep = S.ITS;
    N.sinceFactor = 0;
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

// The rule of reuse, for a new matrix of the same pattern: solve it with the
// factor of the last one factorised unless a group has been placed since
// (a lift's modulus jumps from nearly nothing to that of young concrete, no
// preconditioner survives it) or a factorisation now pays (factorisationPays).
bool keepFactor(const ModelStore& S, const FactorRecord& R, SupernodalFactor& N) {
    if (N.countedStep != S.ITS) {
        N.lastStepIterations = N.stepIterations;
        N.stepIterations = 0;
        N.countedStep = S.ITS;
    }
    if (!R.reuse || N.L == nullptr || N.factorNACT != S.NACT) return false;
    return !factorisationPays(N.budget, S.ITS - N.factorStep, N.sinceFactor - N.stepIterations,
                              std::max(N.lastStepIterations, N.stepIterations));
}

void noteFactorisation(const ModelStore& S, FactorRecord& R) {
    ++R.factorisations;
    if (R.factorSteps.empty() || R.factorSteps.back() != S.ITS) R.factorSteps.push_back(S.ITS);
}

cholmod_dense* vectorOf(cholmod_dense*& v, int F, cholmod_common& c) {
    const auto rows = static_cast<std::size_t>(F);
    if (v != nullptr && v->nrow != rows) cholmod_free_dense(&v, &c);
    if (v == nullptr) v = cholmod_allocate_dense(rows, 1, rows, CHOLMOD_REAL, &c);
    if (v == nullptr) fatalStop("the supernodal solution found no memory for " + std::to_string(F) + " equations");
    return v;
}

// z = M^-1 r with M the factorised matrix.
void precondition(SupernodalFactor& N, int F) {
    if (!cholmod_solve2(CHOLMOD_A, N.L, N.R, nullptr, &N.Z, nullptr, &N.Y, &N.E, &N.c))
        fatalStop("the supernodal solution failed for " + std::to_string(F) + " equations");
}

double largest(const double* v, int F) {
    double m = 0.0;
    for (int i = 0; i < F; ++i) m = std::max(m, std::fabs(v[i]));
    return m;
}

// Conjugate gradients on the current matrix A x = b, preconditioned with
// the factor of an earlier matrix.  Stops when the preconditioned residual,
// which with a preconditioner this close is the error left in x to within
// a small factor, is below CG_TOLERANCE of the larger of x and `scale`
// (largest entries: a correction pass is measured against the increment of
// its step, which it corrects); gives up (false) after `cap` iterations or
// when A shows a direction without stiffness.  x in b on return;
// iterations counted in `iterations`.
bool solveIteratively(SupernodalFactor& N, double* b, int F, int cap, double scale, int& iterations) {
    double* r = static_cast<double*>(vectorOf(N.R, F, N.c)->x);
    double* p = static_cast<double*>(vectorOf(N.P, F, N.c)->x);
    const double* q = static_cast<double*>(vectorOf(N.Q, F, N.c)->x);
    double* x = static_cast<double*>(vectorOf(N.X, F, N.c)->x);
    iterations = 0;
    std::copy(b, b + F, r);
    std::fill(x, x + F, 0.0);
    if (largest(r, F) == 0.0) {
        std::fill(b, b + F, 0.0);
        return true;
    }
    precondition(N, F);
    const double* z = static_cast<const double*>(N.Z->x);
    std::copy(z, z + F, p);
    double rz = 0.0;
    for (int i = 0; i < F; ++i) rz += r[i] * z[i];
    double one[2] = {1.0, 0.0}, zero[2] = {0.0, 0.0};  // CHOLMOD takes them unqualified
    while (iterations < cap) {
        ++iterations;
        cholmod_sdmult(N.A, 0, one, zero, N.P, N.Q, &N.c);
        double pq = 0.0;
        for (int i = 0; i < F; ++i) pq += p[i] * q[i];
        if (!(pq > 0.0) || !std::isfinite(rz)) return false;
        const double alpha = rz / pq;
        for (int i = 0; i < F; ++i) {
            x[i] += alpha * p[i];
            r[i] -= alpha * q[i];
        }
        precondition(N, F);
        z = static_cast<const double*>(N.Z->x);
        if (largest(z, F) <= CG_TOLERANCE * std::max(scale, largest(x, F))) {
            std::copy(x, x + F, b);
            return true;
        }
        double rzNext = 0.0;
        for (int i = 0; i < F; ++i) rzNext += r[i] * z[i];
        const double beta = rzNext / rz;
        rz = rzNext;
        for (int i = 0; i < F; ++i) p[i] = z[i] + beta * p[i];
    }
    return false;
}

void solveDirect(SupernodalFactor& N, double* b, int F) {
    vectorOf(N.B, F, N.c);
    std::copy(b, b + F, static_cast<double*>(N.B->x));
    if (!cholmod_solve2(CHOLMOD_A, N.L, N.B, nullptr, &N.X, nullptr, &N.Y, &N.E, &N.c))
        fatalStop("the supernodal solution failed for " + std::to_string(F) + " equations");
    std::copy(static_cast<const double*>(N.X->x), static_cast<const double*>(N.X->x) + F, b);
}

[[noreturn]] void untrustedBeyondDense(const ModelStore& S, int F) {
    fatalStop("the sparse factorisation of the free block of step " + std::to_string(S.ITS) + " (" +
              std::to_string(F) + " equations) cannot be trusted (a pivot that is not positive: is the model "
              "held against every rigid motion?), and the dense solver that would decide takes at most " +
              std::to_string(MXDOF) + " equations: the run stops; the results of the earlier steps are kept");
}

// Iteratively while the factor is kept; a solve that gives up factorises the
// current matrix and solves directly, and so do the rest of its passes.
void solveSupernodal(const ModelStore& S, Workspace& WS, double* b, int F, bool newMatrix) {
    SupernodalFactor& N = WS.factor->sn;
    FactorRecord& R = WS.factors;
    if (N.iterating) {
        int iterations = 0;
        const int cap = static_cast<int>(std::min<double>(N.budget, MAX_CG_ITERATIONS));
        std::vector<double>& rhs = WS.factor->work;
        rhs.assign(b, b + F);
        const bool solved = solveIteratively(N, b, F, cap, newMatrix ? 0.0 : N.scale, iterations);
        N.stepIterations += iterations;
        N.sinceFactor += iterations;
        R.iterations += iterations;
        if (solved) {
            ++R.iterativeSolves;
            if (newMatrix) N.scale = largest(b, F);
            return;
        }
        ++R.abandoned;
        std::copy(rhs.begin(), rhs.end(), b);
        const auto t0 = std::chrono::steady_clock::now();
        const bool trustedFactor = factorNumeric(N, S);
        WS.times.factor += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        noteFactorisation(S, R);
        if (!trustedFactor) untrustedBeyondDense(S, F);
    }
    solveDirect(N, b, F);
    if (newMatrix) N.scale = largest(b, F);
}

// The factor the worker prepared for this step (solve/factor_ahead.hpp),
// taken in place of a factorisation when the matrix just gathered is the
// one it factorised, pattern and values bit for bit: the same matrix, the
// same ordering and analysis, the same operations, the same factor.  The
// workspaces exchange their factors, so that the worker factorises the
// next step in the one this step leaves.
bool takePrepared(const ModelStore& S, Workspace& WS, int F) {
    if (WS.worker == nullptr) return false;
    Workspace* ahead = WS.worker->preparedFor(S.ITS);
    if (ahead == nullptr) return false;
    ++WS.ahead.prepared;
    SparseFactor& mine = *WS.factor;
    const SparseFactor& P = *ahead->factor;
    const std::size_t nnz = mine.gatheredValues.size();
    const bool same = !P.supernodal && P.analysed && P.A.rows() == F && P.A.cols() == F &&
                      static_cast<std::size_t>(P.A.nonZeros()) == nnz && mine.gatheredStart == P.colStart &&
                      mine.gatheredRows == P.rowIndex &&
                      std::memcmp(mine.gatheredValues.data(), P.A.valuePtr(), nnz * sizeof(double)) == 0;
    if (!same) {
        WS.worker->missed();
        return false;
    }
    ++WS.ahead.used;
    std::swap(WS.factor, ahead->factor);
    WS.worker->release(S.ITS);
    WS.factor->active = false;  // set by the caller
    return true;
}

bool factorSparse(const ModelStore& S, Workspace& WS, int F) {
    SparseFactor& SF = *WS.factor;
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
        bool ok = loadSupernodal(F, samePattern, SF);
        WS.factors.budget = SF.sn.budget;
        SF.gatheredStart.clear();
        SF.gatheredRows.clear();
        SF.gatheredValues.clear();
        if (!ok) return false;
        if (keepFactor(S, WS.factors, SF.sn) && samePattern) {
            SF.sn.iterating = true;
            return true;
        }
        noteFactorisation(S, WS.factors);
        return factorNumeric(SF.sn, S);
    }
    const bool taken = takePrepared(S, WS, F);
    // the worker goes on to the next step beside this one's passes
    if (WS.worker != nullptr) WS.worker->start(S);
    if (taken) return trusted(*WS.factor);
    if (!samePattern) {
        SF.A.resize(F, F);
        SF.A.resizeNonZeros(static_cast<Eigen::Index>(SF.gatheredValues.size()));
        std::copy(SF.gatheredStart.begin(), SF.gatheredStart.end(), SF.A.outerIndexPtr());
        std::copy(SF.gatheredRows.begin(), SF.gatheredRows.end(), SF.A.innerIndexPtr());
        std::copy(SF.gatheredValues.begin(), SF.gatheredValues.end(), SF.A.valuePtr());
        SF.colStart.swap(SF.gatheredStart);
        SF.rowIndex.swap(SF.gatheredRows);
        SF.analysed = true;
    } else {
        std::copy(SF.gatheredValues.begin(), SF.gatheredValues.end(), SF.A.valuePtr());
    }
    SF.gatheredStart.clear();
    SF.gatheredRows.clear();
    SF.gatheredValues.clear();
    SF.ldlt.factorise(SF.A, !samePattern);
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
    for (int j = 0; j < F; ++j) {  // unit lower triangle, its diagonal not stored, by columns
        const double yj = y[j];
        for (int p = Lp[j]; p < Lp[j + 1]; ++p) y[Li[p]] -= Lx[p] * yj;
    }
    for (int i = 0; i < F; ++i) y[i] /= D(i);
    for (int j = F - 1; j >= 0; --j) {  // its transpose, by the same columns
        double yj = y[j];
        for (int p = Lp[j]; p < Lp[j + 1]; ++p) yj -= Lx[p] * y[Li[p]];
        y[j] = yj;
    }
    for (int i = 0; i < F; ++i) b[i] = y[permuted ? P(i) : i];
}

// The free block as a dense matrix for LEQLUD, from the sparse KSP: only
// within the old capacity of the dense solver.
void denseFromSparse(const ModelStore& S, int F, SparseFactor& SF) {
    if (F > MXDOF) untrustedBeyondDense(S, F);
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

bool factorisationPays(double budget, int stepsSince, long long iterationsBefore, long long stepIterations) {
    const double average = (budget + static_cast<double>(iterationsBefore)) / std::max(1, stepsSince);
    return static_cast<double>(stepIterations) > average;
}

bool simplicialFreeBlock(const ModelStore& S) {
    return !S.DENSE && S.GK.empty() && S.NFRE >= 2 && S.NFRE <= MXDOF;
}

bool factorAhead(const ModelStore& W, Workspace& WW) {
    if (!simplicialFreeBlock(W)) return false;
    factorSparse(W, WW, W.NFRE);
    return true;
}

bool freeBlockIsSparse(const Workspace& WS) { return WS.factor->active; }

bool factorEveryStepChosen() {
    const char* v = std::getenv("TS_FACTOR_EVERY_STEP");
    return v != nullptr && std::string(v) != "0";
}

std::string factorSummary(const FactorRecord& R) {
    if (R.factorisations == 0) return "";
    std::string steps;  // runs of consecutive steps as "a-b"
    const std::vector<int>& f = R.factorSteps;
    for (std::size_t i = 0; i < f.size();) {
        std::size_t j = i;
        while (j + 1 < f.size() && f[j + 1] == f[j] + 1) ++j;
        if (!steps.empty()) steps += ' ';
        steps += std::to_string(f[i]);
        if (j > i) steps += '-' + std::to_string(f[j]);
        i = j + 1;
    }
    char tail[160];
    const double perSolve = R.iterativeSolves > 0 ? static_cast<double>(R.iterations) / R.iterativeSolves : 0.0;
    std::snprintf(tail, sizeof tail,
                  ", %d solves by conjugate gradients preconditioned with an earlier factor, %.1f iterations a "
                  "solve, %d given up",
                  R.iterativeSolves, perSolve, R.abandoned);
    return std::to_string(R.factorisations) + (R.factorisations == 1 ? " factorisation" : " factorisations") +
           " (steps " + steps + ")" + tail;
}

void solveFreeBlock(ModelStore& S, Workspace& WS, double* BF, int& IND) {
    const int F = S.NFRE;
    const bool newMatrix = IND == 0;
    if (IND == 0) {
        WS.factor->active = false;
        // LEQLUD refuses fewer than two equations; so does this path, by
        // leaving such a block to it.
        if (!S.DENSE && F >= 2) {
            const auto t0 = std::chrono::steady_clock::now();
            // (the factors may be exchanged for those prepared ahead)
            const bool active = factorSparse(S, WS, F);
            WS.factor->active = active;
            const SparseFactor& SF = *WS.factor;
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
    SparseFactor& SF = *WS.factor;
    if (!SF.active) {
        solveDense(S, SF, BF, IND);
        return;
    }
    if (SF.supernodal) solveSupernodal(S, WS, BF, F, newMatrix);
    else solveSparse(SF, BF, F);
    IND = 0;
}

}  // namespace ts
