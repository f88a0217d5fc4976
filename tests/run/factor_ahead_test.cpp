// The worker that factorises the next step's matrix beside the passes: the
// prepared factor is taken only for the matrix it was made from.  A block
// warmed in three steps, solved with a worker that forms the step's own
// matrix (every step after the first takes its factor), with one that forms
// another matrix (a stiffer element: no step takes it, each factorises for
// itself), with one that meets a fatal condition in the last step (which
// does not stop the run: that step factorises for itself) and with none:
// displacements and stresses the same bits in every step.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "io/fatal.hpp"
#include "model/capacity.hpp"
#include "run/step_driver.hpp"
#include "run/step_passes.hpp"
#include "solve/block_model.hpp"
#include "solve/factor_ahead.hpp"

namespace ts::solve_test {
namespace {

constexpr int STEPS = 3;

void sameMatrix(ModelStore& W, Workspace& WW) { prepareStep(W, WW, false); }

void stifferMatrix(ModelStore& W, Workspace& WW) {
    W.EMOD(1) *= 2.0;
    prepareStep(W, WW, false);
}

// a step whose model the worker cannot build: the run is not stopped by the
// worker (the run meets such a condition itself, in its own step)
void fatalAhead(ModelStore& W, Workspace& WW) {
    if (W.ITS == STEPS) fatalStop("a fatal condition met ahead of the run");
    prepareStep(W, WW, false);
}

struct History {
    std::vector<std::vector<double>> UDOF, SIG;  // by step
    AheadRecord ahead;
};

History warmedBlock(NextStepMatrix build) {
    auto S = makeStore(sizeFor(ModelCounts{}, false));
    Workspace WS;
    if (build != nullptr) WS.worker = std::make_unique<FactorAhead>(build, AheadMode::Always);
    const Block B = blockModel(*S, 3, 2, 2, 1.0, 1.0, 1.0, 200.0, 0.25, 1e-5);
    for (int k = 0; k <= B.nz; ++k)
        for (int j = 0; j <= B.ny; ++j) S->IB(1, B.node(0, j, k)) = 1;  // one end held along the axis
    holdLaterally(*S, B);
    S->NSTEP = STEPS;
    History h;
    for (S->ITS = 1; S->ITS <= STEPS; ++S->ITS) {
        uniformIncrement(*S, 10.0 * S->ITS);
        console([&] { SOLV(*S, WS, S->ITS, 10); });
        h.UDOF.emplace_back(S->UDOF.data(), S->UDOF.data() + S->NDOF);
        std::vector<double> sig;
        for (int e = 1; e <= S->NEL; ++e)
            for (int g = 1; g <= 8; ++g)
                for (int i = 1; i <= 6; ++i) sig.push_back(S->SIG(i, g, e));
        h.SIG.push_back(sig);
    }
    h.ahead = WS.ahead;
    return h;
}

TEST(FactorAhead, TakesThePreparedFactorOnlyForItsOwnMatrixAndChangesNoBit) {
    const History none = warmedBlock(nullptr);
    struct Worker {
        const char* name;
        NextStepMatrix build;
        int prepared, used;
    };
    for (const Worker& w : {Worker{"same matrix", sameMatrix, STEPS - 1, STEPS - 1},
                            Worker{"stiffer", stifferMatrix, STEPS - 1, 0},
                            Worker{"fatal in the last step", fatalAhead, STEPS - 2, STEPS - 2}}) {
        SCOPED_TRACE(w.name);
        const History h = warmedBlock(w.build);
        EXPECT_EQ(h.ahead.prepared, w.prepared);
        EXPECT_EQ(h.ahead.used, w.used);
        for (int s = 0; s < STEPS; ++s) {
            EXPECT_EQ(h.UDOF[s], none.UDOF[s]) << "step " << s + 1;
            EXPECT_EQ(h.SIG[s], none.SIG[s]) << "step " << s + 1;
        }
    }
    EXPECT_EQ(none.ahead.prepared, 0);
}

}  // namespace
}  // namespace ts::solve_test
