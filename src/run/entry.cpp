#include "run/entry.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "input/model_counts.hpp"
#include "input/rdinp.hpp"
#include "io/fatal.hpp"
#include "io/records.hpp"
#include "run/time_step.hpp"
#include "solve/step_passes.hpp"

namespace ts {

namespace {

// Reads one block of NTP temperatures of the history file.
void readTemperatures(io::InputFile& tpe, int NTP, Vec<double>& T) {
    std::vector<io::Target> targets;
    for (int i = 1; i <= NTP; ++i) targets.emplace_back(&T(i));
    tpe.read("10F8.2", targets);
}

// The sizes of the store from the counts of the input files, read before any
// output file is touched: a model beyond the limits, or beyond the dense
// solver's capacity when --dense is asked for, stops here.
ModelSize modelSize(const std::string& NAM, bool dense) {
    const std::string base = fileBase(NAM);
    const ModelCounts c = readModelCounts(base);
    const LimitBreach breach = limitBroken(c);
    if (!breach.what.empty()) fatalStop("INPUT ERROR in " + base + breach.file + ": " + breach.what);
    if (dense && (modelNodes(c) > MXNODE || modelRecords(c) > MXREC)) {
        fatalStop("--dense: the model has " + std::to_string(modelNodes(c)) + " nodes and " +
                  std::to_string(modelDofs(c)) + " degrees of freedom; the dense reference solver takes at most " +
                  std::to_string(MXNODE) + " nodes (" + std::to_string(MXDOF) +
                  " degrees of freedom) and " + std::to_string(MXREC) +
                  " connectivity records: run it without --dense");
    }
    return sizeFor(c, dense);
}

}  // namespace

int runMain(int argc, char** argv) {
    // The base name comes first; the one option selects the dense reference
    // solver for the free block instead of the sparse factorisation.
    bool dense = false;
    bool usageError = argc < 2;
    IterationRecord iteration;
    const std::string iterationOption = "--iteration=";
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dense") dense = true;
        else if (arg.rfind(iterationOption, 0) == 0 &&
                 iterationFromName(arg.substr(iterationOption.size()), iteration.strategy))
            iteration.report = true;
        else usageError = true;
    }
    if (usageError) {
        std::fprintf(stderr,
                     "usage: thermstress BASENAME [--dense] [--iteration=initial|secant|auto]\n"
                     "  reads BASENAME.cpi .cm .bar .par and writes the rest of the file set;\n"
                     "  --dense solves every step with the dense reference solver;\n"
                     "  --iteration: initial stiffness in every pass (the default), the secant\n"
                     "  stiffness re-formed in every pass, or initial with the secant for a step\n"
                     "  that reaches the pass limit\n");
        return EXIT_USAGE;
    }
    const std::string NAM = std::string(argv[1]).substr(0, MXNAME);
    auto store = makeStore(modelSize(NAM, dense));
    ModelStore& S = *store;
    S.NAM = NAM;
    S.DENSE = dense;
    Workspace WS;
    WS.iteration = iteration;

    FileSet F;
    RDINP(S, F, S.NAM);

    // the temperature history, read back from its start
    auto tpe = io::InputFile::open(F.tpePath);
    tpe->read("I5,F10.3,I5", {&S.NSTEP, &S.TIME, &S.NTP});
    if (S.NTP > S.SIZE.sectionNodes)
        fatalStop(F.tpePath + ": " + std::to_string(S.NTP) + " temperatures per time point exceed the capacity of " +
                  std::to_string(S.SIZE.sectionNodes));
    readTemperatures(*tpe, S.NTP, S.TPRE);
    auto test = io::OutputFile::create("test");

    const int nstep = S.NSTEP;  // fixed when the loop starts
    for (S.ITS = 1; S.ITS <= nstep; ++S.ITS) {
        readTemperatures(*tpe, S.NTP, S.TNOW);
        solveTimeStep(S, WS, F);
    }
    io::flushAll();
    if (WS.iteration.report) std::fputs(iterationSummary(WS.iteration).c_str(), stderr);
    return 0;
}

}  // namespace ts
