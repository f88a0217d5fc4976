#include "run/entry.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "input/conventions.hpp"
#include "input/rdinp.hpp"
#include "io/fatal.hpp"
#include "io/records.hpp"
#include "model/step_model.hpp"
#include "results/extras.hpp"
#include "run/results.hpp"
#include "solve/step_driver.hpp"

namespace ts {

namespace {

// Reads one block of NTP temperatures of the history file.
void readTemperatures(io::InputFile& tpe, int NTP, Vec<double, MXSECN>& T) {
    std::vector<io::Target> targets;
    for (int i = 1; i <= NTP; ++i) targets.emplace_back(&T(i));
    tpe.read("10F8.2", targets);
}

}  // namespace

int runMain(int argc, char** argv) {
    // The base name comes first; the one option selects the dense reference
    // solver for the free block instead of the sparse factorisation.
    bool dense = false;
    bool usageError = argc < 2;
    results::Options extras;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--dense") dense = true;
        else if (!results::takeOption(argv[i], extras)) usageError = true;
    }
    if (usageError) {
        std::fprintf(stderr,
                     "usage: thermstress BASENAME [--dense] [--no-extras] [--crack-probability=A,B]\n"
                     "  reads BASENAME.cpi .cm .bar .par and writes the rest of the file set;\n"
                     "  --dense solves every step with the dense reference solver\n%s",
                     results::optionHelp());
        return EXIT_USAGE;
    }
    auto store = makeStore();
    ModelStore& S = *store;
    S.NAM = std::string(argv[1]).substr(0, MXNAME);
    S.DENSE = dense;

    FileSet F;
    RDINP(S, F, S.NAM);
    warnConventions(S, F.base);

    // the temperature history, read back from its start
    auto tpe = io::InputFile::open(F.tpePath);
    tpe->read("I5,F10.3,I5", {&S.NSTEP, &S.TIME, &S.NTP});
    if (S.NTP > MXSECN)
        fatalStop(F.tpePath + ": " + std::to_string(S.NTP) + " temperatures per time point exceed the capacity of " +
                  std::to_string(MXSECN));
    readTemperatures(*tpe, S.NTP, S.TPRE);
    auto test = io::OutputFile::create("test");
    results::ExtraResults extra(extras, F.base);

    const int nstep = S.NSTEP;  // fixed when the loop starts
    for (S.ITS = 1; S.ITS <= nstep; ++S.ITS) {
        readTemperatures(*tpe, S.NTP, S.TNOW);
        STEPMD(S, F);
        io::OutputFile::console().write("1X,F10.3,' Day'", {S.TIME});
        SOLV(S, S.ITS, S.ITMAX);
        WRRES(S, F);
        extra.afterStep(S);
        for (int i = 1; i <= S.NTP; ++i) S.TPRE(i) = S.TNOW(i);
    }
    io::flushAll();
    extra.finish(S);
    return 0;
}

}  // namespace ts
