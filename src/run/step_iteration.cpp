// The secant iteration of a step and the automatic choice between it and the
// initial-stiffness iteration.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "run/step_driver.hpp"
#include "run/step_passes.hpp"
#include "steel/node_pairs.hpp"

namespace ts {

namespace {

// The joint springs' history: committed at the start of a step, the trial
// state of every pass of the secant iteration is evaluated from it.
struct PairHistoryState {
    Mat<PairHistory> PHIS;

    void save(const ModelStore& S) { PHIS = S.PHIS; }
    void restore(ModelStore& S) const { S.PHIS = PHIS; }
};

// Everything a step's passes change, so that a step can be solved again from
// its start: displacements, stresses, forces, the running maxima of the
// measure and every history array.  (The envelopes of the bars change only
// when the step ends.)
struct StepState {
    Vec<double> UDOF, FTOT, RESID, ETHS, EREF;
    Arr3<double> SIG;
    Mat<double> PSIG, RSLT, RSLTC, BNF, BMF;
    PairHistoryState pairs;
    double CONV = 0.0, FMAX = 0.0, FMAXP = 0.0;

    void save(const ModelStore& S) {
        UDOF = S.UDOF;
        FTOT = S.FTOT;
        RESID = S.RESID;
        ETHS = S.ETHS;
        EREF = S.EREF;
        SIG = S.SIG;
        PSIG = S.PSIG;
        RSLT = S.RSLT;
        RSLTC = S.RSLTC;
        BNF = S.BNF;
        BMF = S.BMF;
        pairs.save(S);
        CONV = S.CONV;
        FMAX = S.FMAX;
        FMAXP = S.FMAXP;
    }
    void restore(ModelStore& S) const {
        S.UDOF = UDOF;
        S.FTOT = FTOT;
        S.RESID = RESID;
        S.ETHS = ETHS;
        S.EREF = EREF;
        S.SIG = SIG;
        S.PSIG = PSIG;
        S.RSLT = RSLT;
        S.RSLTC = RSLTC;
        S.BNF = BNF;
        S.BMF = BMF;
        pairs.restore(S);
        S.CONV = CONV;
        S.FMAX = FMAX;
        S.FMAXP = FMAXP;
    }
};

// Passes without a new low of the measure before the joint springs keep
// their history from pass to pass (see solveSecant).
constexpr int STALL_PASSES = 4;
// Passes in a row with the whole joint open and without stress, and the
// least reduction of the measure over them, before the step is given up as
// one without equilibrium: the restraint is a force at the beam node, and
// with no joint left to hold it the passes only push the member away.
constexpr int LOST_PASSES = 5;
constexpr double LOST_PROGRESS = 0.9;

void reportNoEquilibrium(Workspace& WS, int step) {
    WS.iteration.noEquilibrium.push_back(step);
    std::fprintf(stderr,
                 "step %d: no equilibrium: the whole joint section has lost its strength, so the restraint "
                 "force at the beam node has nothing to hold it; the step ends unconverged\n",
                 step);
}

std::string stepList(const std::vector<int>& steps) {
    std::string s;
    for (std::size_t i = 0; i < steps.size(); ++i) s += (i == 0 ? "" : " ") + std::to_string(steps[i]);
    return s;
}

}  // namespace

void solveSecant(ModelStore& S, Workspace& WS, int step, int ITMAX) {
    PairHistoryState committed;
    committed.save(S);
    prepareStep(S, WS, true);
    bool trial = true;  // the joint springs' history evaluated from the step start
    int lostPasses = 0, stalled = 0;
    double convWhenLost = 0.0, bestConv = 0.0;
    do {
        const bool refactor = S.ITER > 0;
        if (refactor) {
            // the secant of the last pass's trial state, then back to the
            // committed history for the law
            const auto t0 = std::chrono::steady_clock::now();
            assembleStiffness(S, WS, true);
            WS.times.assembly += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        if (trial) committed.restore(S);
        stepPass(S, WS, step, refactor);
        if (S.ITER == 0) break;

        // A crack that closes onto the least opening it reached meets a jump
        // of its law (no stress above that opening, k delta below it); with
        // the history held at the step start the passes can swing across it
        // for ever.  When the measure has not reached a new low for
        // STALL_PASSES passes, the springs keep their history from pass to
        // pass for the rest of the step, as the initial iteration does.
        if (S.ITER == 1 || S.CONV < bestConv) {
            bestConv = S.CONV;
            stalled = 0;
        } else if (++stalled >= STALL_PASSES) {
            trial = false;
        }

        if (!jointLostStrength(S)) {
            lostPasses = 0;
            continue;
        }
        if (lostPasses++ == 0) convWhenLost = S.CONV;
        if (lostPasses >= LOST_PASSES && S.CONV > LOST_PROGRESS * convWhenLost) {
            reportNoEquilibrium(WS, step);
            break;
        }
    } while (S.ITER > 0 && S.ITER <= ITMAX);
}

void solveAuto(ModelStore& S, Workspace& WS, int step, int ITMAX) {
    StepState start;
    start.save(S);
    solveInitial(S, WS, step, ITMAX);
    if (S.ITER == 0) return;
    std::fprintf(stderr,
                 "step %d: not converged in %d correction passes of the initial-stiffness iteration; "
                 "solved again from its start by the secant iteration\n",
                 step, ITMAX);
    WS.iteration.resolved.push_back(step);
    start.restore(S);
    solveSecant(S, WS, step, ITMAX);
}

std::string iterationSummary(const IterationRecord& rec) {
    std::string s = "thermstress: " + std::to_string(rec.steps) + " steps, " +
                    std::to_string(rec.unconverged.size()) + " not converged";
    if (!rec.unconverged.empty()) s += " (steps " + stepList(rec.unconverged) + ")";
    if (rec.strategy == Iteration::Auto)
        s += ", " + std::to_string(rec.resolved.size()) + " solved again by the secant iteration" +
             (rec.resolved.empty() ? "" : " (steps " + stepList(rec.resolved) + ")");
    if (!rec.noEquilibrium.empty())
        s += ", " + std::to_string(rec.noEquilibrium.size()) + " without equilibrium (steps " +
             stepList(rec.noEquilibrium) + ")";
    return s + "\n";
}

}  // namespace ts
