// Benchmark of a history of a large member: the steps as the program runs
// them (solveTimeStep), with the modulus growing from step to step, so that
// every step has a new matrix.  Prints one line per step (time, the
// factorisation's share, the solutions' (with the factors or by the
// conjugate gradients), passes, whether it factorised, iterations of the
// conjugate gradients), then the mean time of a step after the first, the
// factorisations, the iterations per iterative solve and the peak resident
// memory of the process.
//
// Usage: history_bench NX NY NLAY STEPS [--factor-every-step] [--no-bars] [--keep DIR]
//
// The member is the benchmarks' generated section of NX x NY square elements
// (bench_models.hpp) in NLAY layers; its modulus at time point k is
// 30000 k / (k + 2) MPa (a fast early gain that slows down).  With
// --factor-every-step every new matrix is factorised (the reference); the
// files of the run (the joint stresses, .scs, among them) are left in DIR
// with --keep, so that two runs can be compared.  The last line, "UDOF",
// gives the largest displacement of the last step, and the line "DIGEST"
// a file of every displacement of every step (DIR/udof.bin) for comparison.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

using namespace ts::bench;

double peakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double modulusAt(int k) { return 30000.0 * k / (k + 2.0); }

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> pos;
    bool every = false, bars = true;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--factor-every-step") every = true;
        else if (a == "--no-bars") bars = false;
        else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
        else pos.push_back(a);
    }
    if (pos.size() != 4) {
        std::fprintf(stderr,
                     "usage: history_bench NX NY NLAY STEPS [--factor-every-step] [--no-bars] [--keep DIR]\n");
        return 2;
    }
    const Section c{std::atoi(pos[0].c_str()), std::atoi(pos[1].c_str()), std::atoi(pos[2].c_str())};
    const int steps = std::atoi(pos[3].c_str());
    if (c.nx < 1 || c.ny < 1 || c.nlay < 1 || steps < 2) return 2;

    ts::useOneBlasThread();  // as the program does
    namespace fs = std::filesystem;
    const fs::path dir = keep.empty() ? fs::temp_directory_path() / ("history_bench." + std::to_string(getpid()))
                                      : fs::path(keep);
    fs::create_directories(dir);
    const int null = open("/dev/null", O_WRONLY);  // the console records of the steps
    const int console = dup(STDOUT_FILENO);
    dup2(null, STDOUT_FILENO);

    ts::ModelCounts k;
    k.NPT = (c.nx + 1) * (c.ny + 1);
    k.NELC = k.IELS = c.nx * c.ny;
    k.NSS = 2 * (c.nx + c.ny) - 4;  // filled, then dropped with --no-bars
    k.NGRP = 1;
    k.NTIM = steps + 1;
    k.NLAY = c.nlay;
    k.NBRECMAX = 1;
    auto store = ts::makeStore(ts::sizeFor(k, false));
    ts::ModelStore& S = *store;
    fillInput(S, c, steps);
    if (!bars) {
        S.NSS = 0;
        S.NBG(1, 1) = 0;
    }
    for (int t = 1; t <= S.NTIM; ++t) S.ETAB(1, t) = modulusAt(t);
    ts::FileSet F = openFiles((dir / "hist").string());
    ts::checkInput(S, F);
    setTemperatures(S, c, 1, S.TPRE);
    ts::Workspace WS;
    WS.factors.reuse = !every;
    std::ofstream udof(dir / "udof.bin", std::ios::binary);

    FILE* out = fdopen(console, "w");
    std::fprintf(out, "| step | s | factorisation s | solutions s | passes | factorised | CG iterations |\n|---:|---:|---:|---:|---:|---|---:|\n");
    double later = 0.0, laterCpu = 0.0;
    const Clock::time_point run0 = Clock::now();
    for (S.ITS = 1; S.ITS <= steps; ++S.ITS) {
        setTemperatures(S, c, S.ITS + 1, S.TNOW);
        const int f0 = WS.factors.factorisations;
        const long long i0 = WS.factors.iterations;
        const Clock::time_point t0 = Clock::now();
        const double c0 = cpuSeconds();
        ts::solveTimeStep(S, WS, F);
        ts::io::flushAll();
        const double s = since(t0);
        if (S.ITS > 1) {
            later += s;
            laterCpu += cpuSeconds() - c0;
        }
        udof.write(reinterpret_cast<const char*>(S.UDOF.data()),
                   static_cast<std::streamsize>(sizeof(double)) * S.NDOF);
        const ts::StepTimes& t = WS.times;
        std::fprintf(out, "| %d | %.2f | %.2f | %.2f | %d | %s | %lld |\n", S.ITS, s, t.factor,
                     t.firstSolve + t.solves - t.factor, t.passes,
                     WS.factors.factorisations > f0 ? "yes" : "no", WS.factors.iterations - i0);
        std::fflush(out);
    }
    const double total = since(run0);
    double umax = 0.0;
    for (int d = 1; d <= S.NDOF; ++d) umax = std::max(umax, std::fabs(S.UDOF(d)));
    std::fprintf(out,
                 "\nnodes %d, equations %d (free %d), %d steps in %.1f s: %.2f s a step after the first "
                 "(processor %.2f s)\n",
                 S.NNODE + S.NSNODE + S.NBNODE, S.NEQ, S.NFRE, steps, total, later / (steps - 1),
                 laterCpu / (steps - 1));
    const std::string summary = ts::factorSummary(WS.factors);
    std::fprintf(out, "%s\niterations a factorisation costs %.0f\npeak memory %.0f MB\nUDOF %.17g\n",
                 summary.empty() ? "no supernodal factors" : summary.c_str(), WS.factors.budget, peakMB(), umax);
    std::fclose(out);
    if (keep.empty()) fs::remove_all(dir);
    return 0;
}
