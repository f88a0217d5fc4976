#pragma once
// The factorisation of the next step's matrix on a second thread, while the
// passes of this step run on the first.
//
// The initial stiffness of a step depends on its step model alone (moduli
// at the step's time point, the placed lifts, the bars counted, the
// section), never on the solution, so the next step's matrix can be formed
// before this step is solved.  A worker thread keeps a store of its own,
// advances it to the next step's model, numbers and assembles it in a
// workspace of its own and factorises the free block there (and so on for
// the step after, up to two steps ahead): the ordering,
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
#include <condition_variable>
#include <mutex>
#include <thread>

#include "io/fatal.hpp"
#include "model/store.hpp"
#include "solve/workspace.hpp"

namespace ts {

// Forms the matrix of step W.ITS (its step model, numbering and initial
// stiffness) in the worker's store W and workspace WW; W holds the model of
// step W.ITS - 1.  Writes to no file and no console.
using NextStepMatrix = void (*)(ModelStore& W, Workspace& WW);

// When the worker runs: never, when a second core is free (measured from
// the machine's busy time less the run's own, see coreFree), or always (the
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

    // Once the factors of step S.ITS are settled: the worker may prepare
    // up to DEPTH steps beyond it (to the last one) when the mode allows
    // it.  A worker not running starts from a copy of the store.
    void start(const ModelStore& S);
    // Waits while the worker is preparing `step`; the workspace holding
    // the factors of its matrix, or nullptr when it has none.  The
    // workspace stays the caller's until release().
    Workspace* preparedFor(int step);
    void release(int step);
    // The matrix prepared was not the step's: the worker's store has gone
    // its own way; the worker ends, and the next start copies the run's.
    void missed() { end(); }
    // Tells the worker to leave what remains and waits for it.
    void end();

private:
    // Steps the worker may run ahead of the run: two, so that a step of
    // many passes lets it gain the step that a quick one costs.
    static constexpr int DEPTH = 2;
    struct Slot {
        Workspace WW;  // the matrix and factors of a step
        int step = 0;  // that step; 0 free, -1 being prepared
    };

    void work();
    Slot* slotOf(int step);
    // whether a core is free for the worker, and the last look at the machine
    bool coreFree();
    static constexpr double CORE_LOOK = 1.0;      // seconds between looks
    static constexpr double FIRST_LOOK = 0.05;    // the shortest time a look measures over
    static constexpr double OTHERS_SHARE = 0.5;   // busy cores other work may keep beside the run's two

    NextStepMatrix build_;
    AheadMode mode_;
    ModelStore W_;  // the worker's store: the step model it built last
    Slot slots_[DEPTH];
    bool coreFree_ = false, looked_ = false;
    double lookWall_ = 0.0, lookBusy_ = -1.0, lookOwn_ = 0.0;
    // shared with the worker, under m_
    std::mutex m_;
    std::condition_variable cv_;
    int position_ = 0;  // the last step the worker finished (prepared or not)
    int target_ = 0;    // the last step it may prepare
    bool stop_ = false;
    std::thread worker_;
    EndBeforeStop endAtStop_;
};

}  // namespace ts
