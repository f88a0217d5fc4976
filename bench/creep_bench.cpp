// Benchmark of the cost of creep and autogenous shrinkage: the same model of
// about 5,000 nodes (a 30 x 17 section of 0.2 m elements, 6 layers, a bar in
// each edge element, a core that heats up) solved step by step without and
// with the Model Code's creep (15-unit chain fitted per element every step)
// and shrinkage, in alternating child processes; the mean processor time of a
// step after the first (the least of the rounds), and the ratio.  The goal: creep adds at most 30 %.
// The default history is long enough for the factor kept from step to step
// to age and be renewed (the matrices with creep drift faster): a short one
// measures where its one refactorisation happens to fall.
//
// Usage: creep_bench [STEPS [ROUNDS]]   (default 24 steps, 3 rounds)
#include <cmath>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_models.hpp"
#include "creep/creep_step.hpp"
#include "creep/model_code.hpp"
#include "input/rdinp.hpp"
#include "io/records.hpp"
#include "run/time_step.hpp"
#include "solve/free_block.hpp"

namespace {

using namespace ts::bench;

const Section MODEL = {30, 17, 6};

ts::ModelCounts counts(int steps) {
    ts::ModelCounts k;
    k.NPT = (MODEL.nx + 1) * (MODEL.ny + 1);
    k.NELC = k.IELS = MODEL.nx * MODEL.ny;
    k.NSS = 2 * (MODEL.nx + MODEL.ny) - 4;
    k.NGRP = 1;
    k.NTIM = steps + 1;
    k.NLAY = MODEL.nlay;
    k.NBRECMAX = 1;
    return k;
}

struct Result {
    double step = 0.0;    // mean processor seconds of a step after the first
    double passes = 0.0;  // mean passes of those steps
    double creep = 0.0;   // wall seconds of the creep stages in a step (prepare, free-strain loads, commit)
    double wall = 0.0;    // wall seconds of a step
    double factor = 0.0, assembly = 0.0, forces = 0.0;  // wall seconds of the step's stages
    int nodes = 0;
    int factorisations = 0;      // numerical factorisations of the run
    long long iterations = 0;    // iterations of the solves preconditioned with an earlier factor
};

// Processor time of this process: the machine's other work barely moves it.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

Result run(int steps, bool creep, const std::string& folder) {
    auto store = ts::makeStore(ts::sizeFor(counts(steps), false));
    ts::ModelStore& S = *store;
    fillInput(S, MODEL, steps);
    // concrete that stiffens with age, as every member this program is for:
    // the matrix changes every step with or without creep
    for (int k = 1; k <= S.NTIM; ++k) S.ETAB(1, k) = 30000.0 * std::sqrt((k + 1.0) / (k + 4.0));
    ts::FileSet F = openFiles(folder + (creep ? "/on" : "/off"));
    ts::checkInput(S, F);
    if (creep) {
        ts::CreepState& C = S.CREEP;
        C.creep = C.shrinkage = true;
        C.LIFTC.resize(1);
        C.LIFTS.resize(1);
        C.LIFTC(1).model = ts::LiftCreep::Model::ModelCode;
        C.LIFTC(1).fcm = C.LIFTS(1).fcm = 38.0;
        C.LIFTC(1).e28 = 30000.0;
        C.LIFTS(1).on = true;
        C.LIFTS(1).alphaAs = ts::creep::autogenousAlpha(0);
        ts::creep::startCreep(S);
    }
    setTemperatures(S, MODEL, 1, S.TPRE);
    ts::Workspace WS;
    Result r;
    for (S.ITS = 1; S.ITS <= steps; ++S.ITS) {
        setTemperatures(S, MODEL, S.ITS + 1, S.TNOW);
        const double t0 = cpuSeconds();
        const double c0 = S.CREEP.seconds;
        const Clock::time_point w0 = Clock::now();
        ts::solveTimeStep(S, WS, F);
        if (S.ITS > 1) {
            r.step += (cpuSeconds() - t0) / (steps - 1);
            r.wall += since(w0) / (steps - 1);
            r.creep += (S.CREEP.seconds - c0) / (steps - 1);
            r.factor += WS.times.factor / (steps - 1);
            r.assembly += WS.times.assembly / (steps - 1);
            r.forces += WS.times.forces / (steps - 1);
            r.passes += static_cast<double>(WS.times.passes) / (steps - 1);
        }
    }
    ts::io::flushAll();
    r.nodes = S.NNODE + S.NSNODE + S.NBNODE;
    r.factorisations = WS.factors.factorisations;
    r.iterations = WS.factors.iterations;
    return r;
}

bool child(int steps, bool creep, const std::string& folder, Result& out) {
    return inChild([&] { return run(steps, creep, folder); }, out);
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 24;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (steps < 2 || rounds < 1) {
        std::fprintf(stderr, "usage: creep_bench [STEPS [ROUNDS]]   (STEPS >= 2)\n");
        return 2;
    }
    ts::useOneBlasThread();  // as the program runs
    // the runs' files go to a folder of their own, removed at the end
    const std::string folder = (std::filesystem::temp_directory_path() / ("creep_bench." + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    std::vector<double> off, on;
    double passesOff = 0.0, passesOn = 0.0, stagesMin = 1e30, stageShare = 0.0;
    int nodes = 0;
    for (int k = 1; k <= rounds; ++k) {
        for (bool creep : {false, true}) {
            Result r;
            if (!child(steps, creep, folder, r)) {
                std::fprintf(stderr, "creep_bench: the run %s creep failed (its files: %s)\n", creep ? "with" : "without",
                             folder.c_str());
                return 1;
            }
            (creep ? on : off).push_back(r.step);
            (creep ? passesOn : passesOff) = r.passes;
            if (creep && r.creep < stagesMin) {
                stagesMin = r.creep;
                stageShare = r.creep / (r.wall - r.creep);
            }
            nodes = r.nodes;
            std::fprintf(stderr, "round %d %s creep: %.3f processor s per step (%.3f s wall: factorisation %.3f, assembly %.3f, "
                         "forces %.3f, creep stages %.3f), %.1f passes, %d factorisations, %lld iterations on an earlier factor\n",
                         k, creep ? "with" : "without", r.step, r.wall, r.factor, r.assembly, r.forces, r.creep, r.passes,
                         r.factorisations, r.iterations);
        }
    }
    std::filesystem::remove_all(folder);
    const double a = *std::min_element(off.begin(), off.end()), b = *std::min_element(on.begin(), on.end());
    // the least of the rounds: the machine's other work only ever adds
    std::printf("| nodes | processor s per step without creep | passes | with creep and shrinkage | passes | extra | "
                "creep stages s per step | their share of the rest of the step |\n|---|---|---|---|---|---|---|---|\n");
    std::printf("| %d | %.3f | %.1f | %.3f | %.1f | %+.1f %% | %.3f | %.1f %% |\n", nodes, a, passesOff, b, passesOn,
                100.0 * (b / a - 1.0), stagesMin, 100.0 * stageShare);
    return 0;
}
