// libFuzzer target of the input stage.  One fuzz input is a whole input set:
// the texts of ".cpi", ".cm", ".bar" and ".par" in this order, separated by a
// form feed (\f).  The input stage reads and checks them; when it accepts
// them, the model of every step is generated and the first step is solved
// (small models only), so that an input the checks let through can be seen
// to break nothing further on.  The iteration of that step goes by the
// input's length: initial, secant or auto in turn.
//
// A fatal condition (a refused input, a singular system) is an ordinary end
// of a run: the fatalStop linked here throws FatalCondition, caught below, in
// place of the program's, which ends the process.  An internal error, a
// crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/rdinp.hpp"
#include "io/fatal.hpp"
#include "io/records.hpp"
#include "model/step_model.hpp"
#include "run/step_driver.hpp"

namespace ts {

// What fatalStop throws here.
struct FatalCondition {
    std::string record;
    int status = EXIT_STOPPED;
};

void fatalStop(std::string_view record, int status) { throw FatalCondition{std::string(record), status}; }

}  // namespace ts

namespace {

using namespace ts;

// Degrees of freedom up to which the first step is solved: the solution of
// a larger model takes too long for a fuzzer's pace.
constexpr int kSolvedDofs = 400;
constexpr int kMostPasses = 3;

std::vector<std::string> splitFiles(std::string_view data) {
    std::vector<std::string> parts(1);
    for (char c : data) {
        if (c == '\f' && parts.size() < 4) parts.emplace_back();
        else parts.back() += c;
    }
    parts.resize(4);
    return parts;
}

// A fresh store for every input, at the old fixed capacities but without the
// dense global matrix (the step solution takes the sparse path): small enough
// to build anew for each input.
std::unique_ptr<ModelStore> freshStore() {
    ModelSize z;
    z.denseMatrix = false;
    return makeStore(z);
}

// The run as the entry point does it, with every file in memory.
void runInput(const std::vector<std::string>& files, Iteration strategy) {
    const std::unique_ptr<ModelStore> store = freshStore();
    ModelStore& S = *store;
    Workspace WS;
    WS.iteration.strategy = strategy;
    FileSet F;
    F.base = "fuzz";
    F.cpi = io::InputFile::fromText("fuzz.cpi", files[0]);
    F.cm = io::InputFile::fromText("fuzz.cm", files[1]);
    F.bar = io::InputFile::fromText("fuzz.bar", files[2]);
    F.par = io::InputFile::fromText("fuzz.par", files[3]);
    auto history = io::OutputFile::inMemory("fuzz.tpe");
    readInput(S, F, *history);

    F.log = io::OutputFile::inMemory("fuzz.log");
    F.dis = io::OutputFile::inMemory("fuzz.dis");
    F.scs = io::OutputFile::inMemory("fuzz.scs");
    F.sss = io::OutputFile::inMemory("fuzz.sss");
    F.nod = io::OutputFile::inMemory("fuzz.nod");
    F.ele = io::OutputFile::inMemory("fuzz.ele");
    F.pra = io::OutputFile::inMemory("fuzz.pra");
    auto tpe = io::InputFile::fromText("fuzz.tpe", history->text());
    readHistoryHeader(S, *tpe);
    readHistoryTemperatures(*tpe, S.NTP, S.TPRE);
    const int nstep = S.NSTEP;
    for (S.ITS = 1; S.ITS <= nstep; ++S.ITS) {
        readHistoryTemperatures(*tpe, S.NTP, S.TNOW);
        STEPMD(S, F);
        const int dofs = 3 * (S.NNODE + S.NSNODE) + 12;  // NDOF, before SOLV numbers them
        if (S.ITS == 1 && dofs <= kSolvedDofs) SOLV(S, WS, S.ITS, std::min(S.ITMAX, kMostPasses));
        for (int i = 1; i <= S.NTP; ++i) S.TPRE(i) = S.TNOW(i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // the console records of the step solution go nowhere
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> files =
        splitFiles(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        constexpr Iteration strategies[] = {Iteration::Initial, Iteration::Secant, Iteration::Auto};
        runInput(files, strategies[size % 3]);
    } catch (const FatalCondition& stop) {
        if (stop.status == EXIT_INTERNAL) {
            std::fprintf(stderr, "%s\n", stop.record.c_str());
            std::abort();  // a fault of the program: a finding
        }
    }
    return 0;
}
