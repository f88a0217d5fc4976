// Benchmark of large models: from the old capacity of the store (1000 nodes)
// up to some 30,000 nodes (about 90,000 equations), the default path as the
// program runs it (solveTimeStep: step model, sparse assembly, factorisation,
// passes, results).  Per model: the time of a step and of its stages, the
// peak resident memory of the process that ran it, and, on the free block of
// its last step, the factorisations to choose from: Eigen's simplicial LDL^T
// (AMD ordering) and CHOLMOD's supernodal Cholesky with METIS or AMD.
//
// Usage: large_bench [STEPS [MODELS [FIRST]]]   (steps per model, default 3;
//        how many models of the series, default all, from model FIRST, default 1)
//
// Each model is a rectangular section of nx x ny square elements (0.2 m) in
// 6 layers over 6 m, one placement group, one bar in each element along the
// section's edge, and a core that heats up over the steps.  Each model runs
// in a child process of its own, so that its peak resident memory is its
// own (getrusage of the child).  The tables go to standard output, progress
// to standard error; the console records of the steps go to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <suitesparse/cholmod.h>

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_models.hpp"
#include "input/rdinp.hpp"
#include "io/records.hpp"
#include "model/file_set.hpp"
#include "model/store.hpp"
#include "run/time_step.hpp"
#include "solve/free_block.hpp"

namespace {

using namespace ts::bench;  // the generated models (bench_models.hpp)

constexpr int NLAY = 6;
using Case = Section;  // nx x ny elements, NLAY layers

// Nodes from about 1000 to about 31,000 (the old capacity first).
const std::vector<Case> CASES = {{11, 7, NLAY},  {17, 10, NLAY}, {25, 14, NLAY},
                                 {36, 20, NLAY}, {52, 30, NLAY}, {80, 44, NLAY}};

// The factorisations compared on the free block are run up to this many
// equations for the simplicial one (it grows fastest), always for CHOLMOD.
constexpr int SIMPLICIAL_UP_TO = 50000;

int edgeBars(const Case& c) { return 2 * (c.nx + c.ny) - 4; }

ts::ModelCounts counts(const Case& c, int steps) {
    ts::ModelCounts k;
    k.NPT = (c.nx + 1) * (c.ny + 1);
    k.NELC = k.IELS = c.nx * c.ny;
    k.NSS = edgeBars(c);
    k.NGRP = 1;
    k.NTIM = steps + 1;
    k.NLAY = NLAY;
    k.NBRECMAX = 1;
    return k;
}

// What the child reports for one model.
struct Report {
    int nodes = 0, neq = 0, nfre = 0, steps = 0, sparseSteps = 0;
    double first = 0, firstAssembly = 0, firstPattern = 0, firstFactor = 0;  // step 1
    double step = 0, assembly = 0, factor = 0, firstSolve = 0, solves = 0, forces = 0, passes = 0;  // later steps, mean
    double cpu = 0;    // processor time of a later step, mean (all threads)
    double rssMB = 0;  // peak resident memory after the steps
    long long lowerNnz = 0;
    double simplicial = -1, simplicialAnalyse = -1, metis = -1, metisAnalyse = -1, amd = -1, amdAnalyse = -1;
    double factorNnzSimplicial = 0, factorNnzMetis = 0, factorNnzAmd = 0;
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double peakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// The lower triangle of the free block of the last step, from the sparse
// global matrix (entries of the pattern that hold zero left out, as the
// solver does).
struct Lower {
    int n = 0;
    std::vector<int> p{0}, i;
    std::vector<double> x;
};

Lower lowerTriangle(const ts::ModelStore& S) {
    Lower L;
    L.n = S.NFRE;
    const auto& cs = S.KSP.colStart();
    const auto& ri = S.KSP.rowIndex();
    const auto& v = S.KSP.values();
    for (int j = 0; j < L.n; ++j) {
        for (int q = cs[static_cast<std::size_t>(j)]; q < cs[static_cast<std::size_t>(j) + 1]; ++q) {
            const int r = ri[static_cast<std::size_t>(q)];
            if (r >= j && r < L.n && v[static_cast<std::size_t>(q)] != 0.0) {
                L.i.push_back(r);
                L.x.push_back(v[static_cast<std::size_t>(q)]);
            }
        }
        L.p.push_back(static_cast<int>(L.i.size()));
    }
    return L;
}

void timeSimplicial(const Lower& L, Report& r) {
    using SpMat = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    Eigen::Map<const SpMat> A(L.n, L.n, static_cast<Eigen::Index>(L.x.size()), L.p.data(), L.i.data(), L.x.data());
    Eigen::SimplicialLDLT<SpMat, Eigen::Lower> ldlt;
    Clock::time_point t0 = Clock::now();
    ldlt.analyzePattern(A);
    r.simplicialAnalyse = since(t0);
    t0 = Clock::now();
    ldlt.factorize(A);
    r.simplicial = since(t0);
    r.factorNnzSimplicial = static_cast<double>(ldlt.matrixL().nestedExpression().nonZeros());
}

void timeCholmod(const Lower& L, int ordering, double& analyse, double& factor, double& nnz) {
    cholmod_common c;
    cholmod_start(&c);
    c.print = 0;
    c.supernodal = CHOLMOD_SUPERNODAL;
    c.nmethods = 1;
    c.method[0].ordering = ordering;
    cholmod_sparse* A = cholmod_allocate_sparse(static_cast<std::size_t>(L.n), static_cast<std::size_t>(L.n),
                                                L.x.size(), 1, 1, -1, CHOLMOD_REAL, &c);
    std::copy(L.p.begin(), L.p.end(), static_cast<int*>(A->p));
    std::copy(L.i.begin(), L.i.end(), static_cast<int*>(A->i));
    std::copy(L.x.begin(), L.x.end(), static_cast<double*>(A->x));
    Clock::time_point t0 = Clock::now();
    cholmod_factor* F = cholmod_analyze(A, &c);
    analyse = since(t0);
    t0 = Clock::now();
    cholmod_factorize(A, F, &c);
    factor = since(t0);
    nnz = c.lnz;
    cholmod_free_factor(&F, &c);
    cholmod_free_sparse(&A, &c);
    cholmod_finish(&c);
}

// Runs one model in this (child) process.
Report runModel(const Case& c, int steps, const std::string& base) {
    auto store = ts::makeStore(ts::sizeFor(counts(c, steps), false));
    ts::ModelStore& S = *store;
    fillInput(S, c, steps);
    ts::FileSet F = openFiles(base);
    ts::checkInput(S, F);
    setTemperatures(S, c, 1, S.TPRE);
    ts::Workspace WS;
    Report r;
    r.steps = steps;
    for (S.ITS = 1; S.ITS <= steps; ++S.ITS) {
        setTemperatures(S, c, S.ITS + 1, S.TNOW);
        const Clock::time_point t0 = Clock::now();
        const double c0 = cpuSeconds();
        ts::solveTimeStep(S, WS, F);
        const double whole = since(t0);  // the caller's clock: the whole step
        const double cpu = cpuSeconds() - c0;
        const ts::StepTimes& t = WS.times;
        r.sparseSteps += ts::freeBlockIsSparse(WS) ? 1 : 0;
        if (S.ITS == 1) {
            r.first = whole;
            r.firstAssembly = t.assembly;
            r.firstPattern = t.pattern;
            r.firstFactor = t.factor;
            continue;
        }
        const double m = 1.0 / (steps - 1);
        r.step += whole * m;
        r.cpu += cpu * m;
        r.assembly += t.assembly * m;
        r.factor += t.factor * m;
        r.firstSolve += t.firstSolve * m;
        r.solves += t.solves * m;
        r.forces += t.forces * m;
        r.passes += t.passes * m;
    }
    ts::io::flushAll();
    r.rssMB = peakMB();
    r.nodes = S.NNODE + S.NSNODE + S.NBNODE;
    r.neq = S.NEQ;
    r.nfre = S.NFRE;
    const Lower L = lowerTriangle(S);
    r.lowerNnz = static_cast<long long>(L.x.size());
    store.reset();
    if (r.nfre <= SIMPLICIAL_UP_TO) timeSimplicial(L, r);
    timeCholmod(L, CHOLMOD_METIS, r.metisAnalyse, r.metis, r.factorNnzMetis);
    timeCholmod(L, CHOLMOD_AMD, r.amdAnalyse, r.amd, r.factorNnzAmd);
    return r;
}

// Runs the model in a child; false when the child failed.
bool runChild(const Case& c, int steps, const std::string& base, Report& out) {
    return inChild([&] { return runModel(c, steps, base); }, out);
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

std::string bar(double v, double vmax, int width) {
    const int n = vmax > 0 ? static_cast<int>(std::lround(width * v / vmax)) : 0;
    return std::string(static_cast<std::size_t>(std::max(n, 0)), '#');
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 3;
    const int models = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(CASES.size());
    const int first = argc > 3 ? std::atoi(argv[3]) : 1;
    if (steps < 2 || models < 1 || first < 1) {
        std::fprintf(stderr, "usage: large_bench [STEPS [MODELS [FIRST]]]   (STEPS >= 2, default 3)\n");
        return 2;
    }
    ts::useOneBlasThread();  // as the program does
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("large_bench." + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string loadBefore = loadAverage();

    std::vector<Report> rows;
    std::vector<Case> ran;
    for (int i = first - 1; i < first - 1 + models && i < static_cast<int>(CASES.size()); ++i) {
        const Case& c = CASES[static_cast<std::size_t>(i)];
        std::fprintf(stderr, "section %d x %d x %d layers ... ", c.nx, c.ny, NLAY);
        const Clock::time_point t0 = Clock::now();
        Report r;
        if (!runChild(c, steps, (dir / ("m" + std::to_string(i))).string(), r)) {
            std::fprintf(stderr, "FAILED\n");
            return 1;
        }
        std::fprintf(stderr, "NEQ %d, %.0f s (load %s)\n", r.neq, since(t0), loadAverage().c_str());
        rows.push_back(r);
        ran.push_back(c);
    }
    fs::remove_all(dir);

    std::printf("\nLarge models, default path (solveTimeStep), %d steps each; load average (1, 5, 15 min) %s before, "
                "%s after.\n",
                steps, loadBefore.c_str(), loadAverage().c_str());
    std::printf("step = mean of steps 2..%d (the pattern and the ordering are reused); step 1 adds the pattern pass "
                "and the ordering;\nprocessor = processor time of a step (all threads).\nmemory = peak resident memory of the process that ran the model.\n\n",
                steps);
    std::printf("| section | nodes | NEQ | passes/step | step 1 s | step s | processor s | assembly s | factorisation s | "
                "first solution s | later passes s | memory MB |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Report& r = rows[i];
        std::printf("| %dx%dx%d | %d | %d | %.1f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.0f |\n", ran[i].nx,
                    ran[i].ny, NLAY, r.nodes, r.neq, r.passes, r.first, r.step, r.cpu, r.assembly, r.factor,
                    r.firstSolve - r.factor, r.solves + r.forces, r.rssMB);
    }

    double tmax = 0, mmax = 0;
    for (const Report& r : rows) {
        tmax = std::max(tmax, r.step);
        mmax = std::max(mmax, r.rssMB);
    }
    std::printf("\nTime per step (s) and peak memory (MB), bars to scale:\n\n");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Report& r = rows[i];
        std::printf("NEQ %6d  step %6.2f s %-40s  memory %6.0f MB %s\n", r.neq, r.step, bar(r.step, tmax, 40).c_str(),
                    r.rssMB, bar(r.rssMB, mmax, 40).c_str());
    }
    std::printf("\nWhere the time of a step goes (%% of the step): assembly | factorisation | first solution | "
                "later passes (solutions, internal forces, measure) | rest (step model, results)\n\n");
    for (const Report& r : rows) {
        const double rest = r.step - r.assembly - r.firstSolve - r.solves - r.forces;
        std::printf("NEQ %6d: %3.0f %% | %3.0f %% | %3.0f %% | %3.0f %% | %3.0f %%\n", r.neq, 100 * r.assembly / r.step,
                    100 * r.factor / r.step, 100 * (r.firstSolve - r.factor) / r.step,
                    100 * (r.solves + r.forces) / r.step, 100 * rest / r.step);
    }

    std::printf("\nFactorisation of the free block of the last step (s: ordering and analysis + numerical "
                "factorisation; entries of the factor in millions):\n\n");
    std::printf("| NFRE | entries of the lower triangle (M) | simplicial LDL^T (AMD) | its factor | CHOLMOD "
                "supernodal METIS | its factor | CHOLMOD supernodal AMD | its factor |\n"
                "|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Report& r : rows) {
        char simp[64] = "not run";
        char simpN[32] = "";
        if (r.simplicial >= 0) {
            std::snprintf(simp, sizeof simp, "%.2f + %.2f", r.simplicialAnalyse, r.simplicial);
            std::snprintf(simpN, sizeof simpN, "%.1f", r.factorNnzSimplicial * 1e-6);
        }
        std::printf("| %d | %.2f | %s | %s | %.2f + %.2f | %.1f | %.2f + %.2f | %.1f |\n", r.nfre, r.lowerNnz * 1e-6,
                    simp, simpN, r.metisAnalyse, r.metis, r.factorNnzMetis * 1e-6, r.amdAnalyse, r.amd,
                    r.factorNnzAmd * 1e-6);
    }

    if (rows.size() >= 3) {
        std::vector<double> n, t, m, f;
        for (const Report& r : rows) {
            n.push_back(r.neq);
            t.push_back(r.step);
            m.push_back(r.rssMB);
            f.push_back(r.factor);
        }
        std::printf("\nFitted growth with the number of equations, x ~ NEQ^p over the %zu models: step time p = %.2f, "
                    "factorisation p = %.2f, peak memory p = %.2f\n",
                    rows.size(), slope(n, t), slope(n, f), slope(n, m));
    }
    bool allSparse = true;
    for (const Report& r : rows) allSparse = allSparse && r.sparseSteps == r.steps;
    std::printf("%s\n", allSparse ? "Every step used the sparse factors." : "SOME STEPS FELL BACK TO THE DENSE LU.");
    return allSparse ? 0 : 1;
}
