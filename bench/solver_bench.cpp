// Benchmark of the step solution: the default sparse LDL^T path against the
// dense reference path (LEQLUD) and against a dense LAPACK LU (dgetrf) of the
// same free block alone, on generated models of growing size up to the
// capacity of the model store.
//
// Usage: solver_bench [STEPS]   (time steps per model and path, default 3)
//
// Each model is a rectangular section of nx x ny square elements (0.2 m),
// extruded in NLAY layers over 6 m, one placement group, one bar in each
// element along the section's edge, and a core that heats over the steps.
// The store is filled directly (as the input stage would fill it), checked
// by the input check, and the steps run as the program runs them: STEPMD,
// then SOLV.  Each path gets a fresh store.  The console records of the steps
// go to /dev/null; the output files go to a temporary directory.  The tables
// go to standard output, progress to standard error.  Exit status 1 when a
// step of the default path was solved by the dense fallback.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include "bench_models.hpp"
#include "input/rdinp.hpp"
#include "io/records.hpp"
#include "model/file_set.hpp"
#include "model/step_model.hpp"
#include "model/store.hpp"
#include "run/results.hpp"
#include "solve/free_block.hpp"
#include "run/step_driver.hpp"

extern "C" void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
extern "C" void dgemm_(const char* ta, const char* tb, const int* m, const int* n, const int* k, const double* alpha,
                       const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
                       const int* ldc);

namespace {

using namespace ts::bench;  // the generated models (bench_models.hpp)

struct Case : ts::bench::Section {
    bool series;  // one of the growing series of 3-layer models (fitted)
};

// The series of 3-layer models in growing order; its last one is the largest
// of its kind that fits the store (996 of 1000 nodes, 2994 of 3006 degrees of
// freedom).  Then, apart from the series, a slender model at capacity with
// more layers (994 nodes, 2988 degrees of freedom).
// The sparse path is fast enough to run its steps a few times; the fastest
// run counts.  The first run of a model also orders and analyses the pattern
// of its free block (once per program run); that analysis is timed apart.
constexpr int SPARSE_RUNS = 3;

const std::vector<Case> CASES = {
    {{3, 2, 3}, true},   {{6, 3, 3}, true},  {{9, 4, 3}, true},  {{11, 6, 3}, true},
    {{15, 6, 3}, true},  {{15, 8, 3}, true}, {{17, 8, 3}, true}, {{11, 7, 6}, false},
};

// The console records of the steps go to /dev/null while a path runs.
class QuietConsole {
public:
    QuietConsole() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ < 0 || null < 0) return;
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietConsole() {
        std::fflush(stdout);
        if (saved_ < 0) return;
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    int saved_ = -1;
};

// Sums over the steps of one path.
struct PathTimes {
    double step = 0, assembly = 0, factor = 0, firstSolve = 0, solves = 0, forces = 0;
    int passes = 0;
    int sparseSteps = 0;  // steps whose factors were the sparse ones
    void add(const ts::StepTimes& t, double whole, bool sparse) {
        step += whole;
        assembly += t.assembly;
        factor += t.factor;
        firstSolve += t.firstSolve;
        solves += t.solves;
        forces += t.forces;
        passes += t.passes;
        sparseSteps += sparse ? 1 : 0;
    }
    double passTime() const { return step - assembly - firstSolve; }  // everything after the factorisation
};

struct Row {
    Case c;
    int nodes = 0, neq = 0, nfre = 0, steps = 0;
    PathTimes sparse, dense;
    double ldltAlone = 0, triSolve = 0, numeric = 0, analysis = 0, dgetrf = 0;
    double maxDiff = 0;  // largest difference of the displacements of the two paths, relative
};

// Runs the steps of one model with one path; the store is kept for the caller.
std::unique_ptr<ts::ModelStore> runPath(const Case& c, int steps, bool dense, const std::string& base,
                                        PathTimes& out) {
    auto store = ts::makeStore();
    ts::ModelStore& S = *store;
    fillInput(S, c, steps);
    S.DENSE = dense;
    ts::FileSet F = openFiles(base);
    ts::checkInput(S, F);
    setTemperatures(S, c, 1, S.TPRE);
    QuietConsole quiet;
    ts::Workspace WS;
    for (S.ITS = 1; S.ITS <= steps; ++S.ITS) {
        setTemperatures(S, c, S.ITS + 1, S.TNOW);
        ts::STEPMD(S, F);
        const Clock::time_point t0 = Clock::now();
        ts::SOLV(S, WS, S.ITS, S.ITMAX);
        const double whole = since(t0);
        out.add(WS.times, whole, ts::freeBlockIsSparse(WS));
        ts::WRRES(S, F);
        for (int i = 1; i <= S.NTP; ++i) S.TPRE(i) = S.TNOW(i);
    }
    return store;
}

// Dense LAPACK LU of the free block alone, on a copy.
double timeDgetrf(const ts::ModelStore& S) {
    const int n = S.NFRE;
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    for (int j = 1; j <= n; ++j) std::copy_n(&S.GK(1, j), n, a.begin() + static_cast<std::ptrdiff_t>(j - 1) * n);
    std::vector<double> work(a.size());
    std::vector<int> ipiv(static_cast<std::size_t>(n));
    double best = 1e300;
    for (int rep = 0; rep < 3; ++rep) {  // the best of three
        work = a;
        int info = 0;
        const Clock::time_point t0 = Clock::now();
        dgetrf_(&n, &n, work.data(), &n, ipiv.data(), &info);
        best = std::min(best, since(t0));
        if (info != 0) std::fprintf(stderr, "dgetrf: info = %d\n", info);
    }
    return best;
}

// The sparse factorisation of the free block alone (gather, numerical
// factorisation, one solution) and one solution with its factors, on the
// matrix of the last step (the sparse path leaves GK as assembled).
void timeSparseAlone(ts::ModelStore& S, Row& r) {
    ts::Workspace WS;
    std::vector<double> b(static_cast<std::size_t>(S.NFRE), 1.0);
    int ind = 0;
    Clock::time_point t0;
    r.ldltAlone = 1e300;
    for (int i = 0; i < 3; ++i) {  // the pattern is the analysed one: no new analysis
        ind = 0;
        t0 = Clock::now();
        ts::solveFreeBlock(S, WS, b.data(), ind);
        r.ldltAlone = std::min(r.ldltAlone, since(t0));
    }
    constexpr int reps = 20;
    t0 = Clock::now();
    for (int i = 0; i < reps; ++i) {
        ind = 1;
        ts::solveFreeBlock(S, WS, b.data(), ind);
    }
    r.triSolve = since(t0) / reps;

    // The numerical factorisation alone, on a sparse copy of the lower
    // triangle analysed beforehand (the same solver and ordering).
    using SpMat = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    std::vector<Eigen::Triplet<double, int>> entries;
    for (int j = 1; j <= S.NFRE; ++j)
        for (int i = j; i <= S.NFRE; ++i)
            if (S.GK(i, j) != 0.0) entries.emplace_back(i - 1, j - 1, S.GK(i, j));
    SpMat A(S.NFRE, S.NFRE);
    A.setFromTriplets(entries.begin(), entries.end());
    Eigen::SimplicialLDLT<SpMat, Eigen::Lower> ldlt;
    r.analysis = 1e300;
    for (int i = 0; i < 3; ++i) {
        t0 = Clock::now();
        ldlt.analyzePattern(A);
        r.analysis = std::min(r.analysis, since(t0));
    }
    r.numeric = 1e300;
    for (int i = 0; i < 3; ++i) {
        t0 = Clock::now();
        ldlt.factorize(A);
        r.numeric = std::min(r.numeric, since(t0));
    }
}

double ms(double s) { return 1e3 * s; }
double pct(double part, double whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 3;
    if (steps < 1 || steps + 1 > ts::MXTIM) {
        std::fprintf(stderr, "usage: solver_bench [STEPS]   (1..%d time steps per model, default 3)\n", ts::MXTIM - 1);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("solver_bench." + std::to_string(getpid()));
    fs::create_directories(dir);

    std::vector<Row> rows;
    for (std::size_t i = 0; i < CASES.size(); ++i) {
        const Case& c = CASES[i];
        Row r;
        r.c = c;
        r.steps = steps;
        const std::string base = (dir / ("m" + std::to_string(i))).string();
        std::fprintf(stderr, "section %2d x %2d, %d layers: sparse path ...", c.nx, c.ny, c.nlay);
        std::vector<double> u;
        for (int run = 1; run <= SPARSE_RUNS; ++run) {
            PathTimes t;
            auto S = runPath(c, steps, false, base + "s", t);
            if (run == 1 || t.step < r.sparse.step) r.sparse = t;
            if (run < SPARSE_RUNS) continue;
            r.nodes = S->NNODE + S->NSNODE + S->NBNODE;
            r.neq = S->NEQ;
            r.nfre = S->NFRE;
            u.assign(S->UDOF.data(), S->UDOF.data() + S->NDOF);
            timeSparseAlone(*S, r);
            std::fprintf(stderr, " dgetrf ...");
            r.dgetrf = timeDgetrf(*S);
        }
        std::fprintf(stderr, " dense path ...");
        {
            auto S = runPath(c, steps, true, base + "d", r.dense);
            double umax = 0, dmax = 0;
            for (std::size_t k = 0; k < u.size(); ++k) {
                umax = std::max(umax, std::fabs(u[k]));
                dmax = std::max(dmax, std::fabs(u[k] - S->UDOF.data()[k]));
            }
            r.maxDiff = umax > 0 ? dmax / umax : dmax;
        }
        std::fprintf(stderr, " done\n");
        rows.push_back(r);
    }
    fs::remove_all(dir);

    const double n = steps;
    std::printf("\nStep solution (SOLV), mean of %d steps per model and path (sparse: the fastest of %d runs),\n"
                "ms per step.  section = nx x ny x NLAY;\n"
                "assembly = numbering, loads and assembly of the global matrix; 1st CALMAT = factorisation of the free\n"
                "block and the first solution; passes = the rest (later CALMATs, internal forces and measure of\n"
                "every pass); dgetrf alone = LAPACK LU of a copy of the same free block.\n\n",
                steps, SPARSE_RUNS);
    std::printf("| section | nodes | NEQ | NFRE | passes/step | sparse step | assembly | 1st CALMAT | passes "
                "| dense step | dense 1st CALMAT | dense/sparse | dgetrf alone | dgetrf/sparse step |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& r : rows) {
        std::printf("| %dx%dx%d | %d | %d | %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f | %.0f | %.1f | %.0f | %.1f |\n",
                    r.c.nx, r.c.ny, r.c.nlay, r.nodes, r.neq, r.nfre, r.sparse.passes / n, ms(r.sparse.step / n),
                    ms(r.sparse.assembly / n), ms(r.sparse.firstSolve / n), ms(r.sparse.passTime() / n),
                    ms(r.dense.step / n), ms(r.dense.firstSolve / n), r.dense.step / r.sparse.step,
                    ms(r.dgetrf), r.dgetrf / (r.sparse.step / n));
    }

    std::printf("\nWhere the time of a sparse step goes (%% of the step), and the parts of the sparse solution (ms):\n"
                "LDL^T alone = gathering the free block from GK and its numerical factorisation (solveFreeBlock),\n"
                "of it numerical = the factorisation alone; one solution = the solution of a correction pass;\n"
                "1st CALMAT - LDL^T alone = the rest of the first CALMAT (products of the coupling blocks);\n"
                "analysis = ordering and symbolic factorisation, once per program run (not in the step times)\n\n");
    std::printf("| NEQ | assembly | sparse factorisation | 1st CALMAT | later CALMATs | forces and measure "
                "| LDL^T alone | of it numerical | one solution | 1st CALMAT - LDL^T alone | analysis |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& r : rows) {
        const PathTimes& s = r.sparse;
        std::printf("| %d | %.0f %% | %.0f %% | %.0f %% | %.0f %% | %.0f %% | %.1f | %.1f | %.2f | %.1f | %.1f |\n", r.neq,
                    pct(s.assembly, s.step), pct(s.factor, s.step), pct(s.firstSolve, s.step), pct(s.solves, s.step),
                    pct(s.forces, s.step), ms(r.ldltAlone), ms(r.numeric), ms(r.triSolve),
                    ms(s.firstSolve / n - r.ldltAlone), ms(r.analysis));
    }

    std::printf("\nChecks: ");
    bool allSparse = true;
    double worst = 0;
    for (const Row& r : rows) {
        allSparse = allSparse && r.sparse.sparseSteps == steps && r.dense.sparseSteps == 0;
        worst = std::max(worst, r.maxDiff);
    }
    std::printf("%s; largest difference of the displacements of the two paths %.1e (relative to the largest)\n",
                allSparse ? "every default step used the sparse factors" : "SOME DEFAULT STEPS FELL BACK TO LEQLUD",
                worst);

    std::vector<const Row*> series;
    for (const Row& r : rows)
        if (r.c.series) series.push_back(&r);
    if (series.size() >= 2) {
        const Row& a = *series[series.size() - 2];
        const Row& b = *series.back();
        auto exponent = [](double n1, double n2, double t1, double t2) { return std::log(t2 / t1) / std::log(n2 / n1); };
        std::vector<double> neqs, sp, de, lu;
        for (const Row* r : series) {
            if (r->neq < 900) continue;  // small models are dominated by fixed costs
            neqs.push_back(r->neq);
            sp.push_back(r->sparse.step);
            de.push_back(r->dense.step);
            lu.push_back(r->dgetrf);
        }
        std::printf("Growth of the time per step with NEQ, t ~ NEQ^p (3-layer series):");
        if (neqs.size() >= 3)
            std::printf(" fitted over the %zu models with NEQ >= 900: p = %.2f sparse, %.2f dense, %.2f dgetrf alone;",
                        neqs.size(), slope(neqs, sp), slope(neqs, de), slope(neqs, lu));
        std::printf(" between the two largest alone (NEQ %d -> %d, sensitive to noise): p = %.2f sparse, %.2f dense, "
                    "%.2f dgetrf alone\n",
                    a.neq, b.neq, exponent(a.neq, b.neq, a.sparse.step, b.sparse.step),
                    exponent(a.neq, b.neq, a.dense.step, b.dense.step), exponent(a.neq, b.neq, a.dgetrf, b.dgetrf));
    }
    for (const Row& r : rows) {
        if (r.c.series && !series.empty() && &r != series.back()) continue;
        std::printf("At capacity, %dx%dx%d (NEQ %d): sparse step %.1f ms; dgetrf alone / sparse step = %.1f; "
                    "dense reference step / sparse step = %.1f\n",
                    r.c.nx, r.c.ny, r.c.nlay, r.neq, ms(r.sparse.step / n), r.dgetrf / (r.sparse.step / n),
                    r.dense.step / r.sparse.step);
    }
    // which LAPACK and BLAS the dense LU came from, and its rate at the largest block
    auto library = [](void* symbol) -> std::string {
        Dl_info info{};
        if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return "?";
        std::error_code ec;
        const fs::path real = fs::canonical(info.dli_fname, ec);
        return ec ? std::string(info.dli_fname) : real.string();
    };
    const Row* big = &rows.front();
    for (const Row& r : rows)
        if (r.nfre > big->nfre) big = &r;
    std::printf("dgetrf_ from %s, dgemm_ from %s: %.1f GFlop/s at NFRE %d (2/3 n^3 operations)\n",
                library(reinterpret_cast<void*>(&dgetrf_)).c_str(), library(reinterpret_cast<void*>(&dgemm_)).c_str(),
                2.0 / 3.0 * std::pow(big->nfre, 3) / big->dgetrf * 1e-9, big->nfre);
    return allSparse ? 0 : 1;
}
