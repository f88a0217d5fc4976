#pragma once
// The factorisation of the next step's matrix on a second thread, while the
// passes of this step run on the first.
//
// The initial stiffness of a step depends on its step model alone (moduli
// at the step's time point, the placed lifts, the bars counted, the
// section), never on the solution, so the next step's matrix can be formed
// before this step is solved.  A worker thread keeps a store of its own,
// advances it to the next step's model, numbers and assembles it in a
// workspace of its own and factorises the free block there: the ordering,
// the analysis and the numerical factorisation, some half of a step at the
// old capacity, then run beside this step's passes.  At the next step the
// run assembles and gathers its matrix as always and takes the prepared
// factor only when the gathered pattern and values are bitwise those the
// worker factorised; the factorisation code is the same, so the factor is
// the same bits and no result can change.  A wrong prediction costs time
// only.
//
// Only for the simplicial LDL^T of the old capacity (the supernodal path
// keeps its own factors from step to step), only without a dense GK (the
// worker would copy it), and only when a second core is free; the run
// installs it for the initial-stiffness iteration without creep (the creep
// state of the next step's moduli is known only once this step is done).
#include <atomic>
#include <thread>

#include "io/fatal.hpp"
#include "model/store.hpp"
#include "solve/workspace.hpp"

namespace ts {

// Forms the matrix of step W.ITS (its step model, numbering and initial
// stiffness) in the worker's store W and workspace WW; W holds the model of
// step W.ITS - 1.  Writes to no file and no console.
using NextStepMatrix = void (*)(ModelStore& W, Workspace& WW);

// When the worker runs: never, when a second core is free (the load
// average, as for the supernodal factorisation's threads), or always (the
// tests, on a loaded machine).  The environment variable TS_FACTOR_AHEAD
// chooses: "0" never, "1" always, unset (or anything else) when a core is free.
enum class AheadMode { Never, WhenCoreFree, Always };
AheadMode aheadModeChosen();

class FactorAhead {
public:
    FactorAhead(NextStepMatrix build, AheadMode mode);
    ~FactorAhead();  // ends the worker
    FactorAhead(const FactorAhead&) = delete;
    FactorAhead& operator=(const FactorAhead&) = delete;

    // Once the factors of step S.ITS are settled: the worker starts on step
    // S.ITS + 1 when there is one and the mode allows it.  The store is
    // copied only when the worker's own has not followed the steps.
    void start(const ModelStore& S);
    // Waits for the worker; its workspace when it factorised the matrix of
    // `step` (once: a second call for the step gets nullptr).
    Workspace* preparedFor(int step);
    // The matrix prepared was not the step's: the worker's store has gone
    // its own way, and the next start copies the run's.
    void missed();
    // Tells the worker to leave what remains and waits for it.
    void end();

private:
    void work();
    void wait();

    NextStepMatrix build_;
    AheadMode mode_;
    ModelStore W_;       // the worker's store: the step model it last built
    bool followed_ = false;  // W_ holds the model of the step it prepared last
    Workspace WW_;       // its workspace: its matrix and factors
    bool factored_ = false;  // WW_'s factors are those of step W_.ITS
    // whether a core is free for the worker, and the last look at the machine
    bool coreFree();
    static constexpr double CORE_LOOK = 1.0;      // seconds between looks
    static constexpr double OTHERS_SHARE = 0.5;   // busy cores other work may keep beside the run's two
    bool coreFree_ = false;
    double lookWall_ = 0.0, lookBusy_ = -1.0, lookOwn_ = 0.0;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    EndBeforeStop endAtStop_;
};

}  // namespace ts
