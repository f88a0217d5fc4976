// The secant iteration of a step and the automatic choice between it and the
// initial-stiffness iteration.
#include <algorithm>
#include <cmath>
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

    // The joint pairs' rows only: the store's array is sized for every node.
    void save(const ModelStore& S) {
        if (PHIS.rows() != S.NPAIR) PHIS.resize(S.NPAIR, 3);
        for (int j = 1; j <= S.NPAIR; ++j)
            for (int c = 1; c <= 3; ++c) PHIS(j, c) = S.PHIS(j, c);
    }
    void restore(ModelStore& S) const {
        for (int j = 1; j <= S.NPAIR; ++j)
            for (int c = 1; c <= 3; ++c) S.PHIS(j, c) = PHIS(j, c);
    }
    // Every pair but those marked in `ownHistory` back to the saved state.
    void restoreExcept(ModelStore& S, const std::vector<char>& ownHistory) const {
        for (int j = 1; j <= S.NPAIR; ++j) {
            if (ownHistory[static_cast<std::size_t>(j)] != 0) continue;
            for (int c = 1; c <= 3; ++c) S.PHIS(j, c) = PHIS(j, c);
        }
    }
};

// A cracked spring that closes onto the least opening dMin it reached meets
// a jump of its law: no stress above dMin, k delta below it.  Evaluated from
// the step start in every pass, such a spring can swing across the jump for
// ever.  Marks the springs that stand at their jump now, closed to between
// dMin and JUMP_BAND times dMin; they keep their history from pass to pass
// (as in the initial iteration), which makes their law continuous there.
// A spring far below dMin is only passing through a wide swing of the
// passes: marked there, it would keep a least opening that the step never
// reaches in its history, a mark the pass must not leave.
constexpr double JUMP_BAND = 2.0;

void markSpringsAtTheirJump(const ModelStore& S, const PairHistoryState& committed,
                            std::vector<char>& ownHistory) {
    for (int j = 1; j <= S.NPAIR; ++j) {
        const PairHistory& h = committed.PHIS(j, 1);
        const double delta = pairOpening(S, j);
        if (h.yielded != 0 && h.dMin < 0.0 && delta <= h.dMin && delta >= JUMP_BAND * h.dMin)
            ownHistory[static_cast<std::size_t>(j)] = 1;
    }
}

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

// The line search of a correction pass.  The work of the residual along the
// solved increment, g(eta) = dU . R(u + eta dU) over the free equations, is
// positive at eta = 0 (the matrix is positive definite); the share eta of
// the increment is sought where g falls to LINE_TOLERANCE of its start
// value: beyond 1 by extrapolation while the laws are softer than the
// matrix (a yielded bar, a spring on its softening line), below 1 by
// regula falsi once g has changed sign (a pass that overshoots a kink of a
// law, such as the stiff unloading of a bond on its residual plateau).
constexpr double LINE_TOLERANCE = 0.5;
constexpr int LINE_EVALUATIONS = 6;
constexpr double LINE_SMALLEST = 0.05;
constexpr double LINE_LARGEST = 4.0;

double residualWork(const ModelStore& S, const Vec<double>& dU, bool atStart) {
    double g = 0.0;
    for (int j = 1; j <= S.NFRE; ++j) {
        const int q = S.LFRE(j);
        g += dU(q) * (atStart ? S.RESID(q) : S.FTOT(q) - S.FINTE(q));
    }
    return g;
}

// Adds share * dU to the displacements and forms the internal forces anew.
// The solids and the beam carry their stresses by increments, linear in
// the displacement increment; the joint springs, bars and bond are evaluated
// from the displacements against the history held in `history`.
void moveAlong(ModelStore& S, Workspace& WS, const Vec<double>& dU, double share,
               const PairHistoryState& history) {
    for (int q = 1; q <= S.NEQ; ++q) S.DUEQ(q) = share * dU(q);
    history.restore(S);
    applyIncrement(S, WS);
}

// Called with the full increment applied; leaves the displacements and
// internal forces at the share found.
void lineSearch(ModelStore& S, Workspace& WS, const Vec<double>& dU, double g0,
                  const PairHistoryState& history) {
    if (!(g0 > 0.0)) return;
    const double enough = LINE_TOLERANCE * g0;
    double eta = 1.0, g = residualWork(S, dU, false);
    double lo = 0.0, glo = g0;  // the largest share known to fall short (g > 0)
    double hi = 0.0, ghi = 0.0;  // the smallest share known to overshoot (g < 0)
    bool bracketed = false;
    int side = 0;  // which end moved last: the Illinois halving of the other
    for (int k = 1; k <= LINE_EVALUATIONS && std::fabs(g) > enough; ++k) {
        double next;
        if (g > 0.0 && !bracketed) {
            if (eta >= LINE_LARGEST) break;
            next = eta - g * (eta - lo) / (g - glo);
            if (!(next > eta) || next > LINE_LARGEST) next = std::min(LINE_LARGEST, 2.0 * eta);
            lo = eta, glo = g;
        } else {
            if (g > 0.0) {
                lo = eta, glo = g;
                if (side == 1) ghi *= 0.5;
                side = 1;
            } else {
                if (eta <= LINE_SMALLEST) break;
                hi = eta, ghi = g;
                if (side == -1) glo *= 0.5;
                side = -1;
                bracketed = true;
            }
            next = std::max(hi - ghi * (hi - lo) / (ghi - glo), LINE_SMALLEST);
        }
        moveAlong(S, WS, dU, next - eta, history);
        eta = next;
        g = residualWork(S, dU, false);
    }
}


std::string stepList(const std::vector<int>& steps) {
    std::string s;
    for (std::size_t i = 0; i < steps.size(); ++i) s += (i == 0 ? "" : " ") + std::to_string(steps[i]);
    return s;
}

// The passes of the secant iteration of one step, and what it watches over
// them.
class SecantPasses {
public:
    explicit SecantPasses(const ModelStore& S) : ownHistory_(static_cast<std::size_t>(S.NPAIR) + 1, 0) {
        committed_.save(S);
    }

    // One pass: the matrix re-formed with the secant of the last pass's
    // trial state (a correction pass), the springs back to their committed
    // history (but those that keep their own), the solution, the line
    // search along it (a correction pass) and the measure.
    void pass(ModelStore& S, Workspace& WS, int step) {
        const bool correction = S.ITER > 0;
        if (correction) {
            const auto t0 = std::chrono::steady_clock::now();
            assembleStiffness(S, WS, true);
            WS.times.assembly += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        committed_.restoreExcept(S, ownHistory_);
        solvePass(S, WS, correction);
        if (correction) beforePass_.save(S);
        increment_ = S.DUEQ;
        const double g0 = correction ? residualWork(S, increment_, true) : 0.0;
        applyIncrement(S, WS);
        if (correction) lineSearch(S, WS, increment_, g0, beforePass_);
        measurePass(S, WS, step);
    }

    // When the measure has not reached a new low for STALL_PASSES passes,
    // the springs standing at the jump of their law keep their history from
    // then on; so do those that reach it later in the step.
    void watchStall(const ModelStore& S) {
        if (S.ITER == 1 || S.CONV < bestConv_) {
            bestConv_ = S.CONV;
            stalled_ = 0;
        } else if (++stalled_ >= STALL_PASSES) {
            stalledOnce_ = true;
        }
        if (stalledOnce_) markSpringsAtTheirJump(S, committed_, ownHistory_);
    }

    // True when the joint has stood without equilibrium for LOST_PASSES
    // passes in a row without the measure falling below LOST_PROGRESS of
    // its value at the first of them.
    bool givenUp(const ModelStore& S) {
        if (!jointWithoutEquilibrium(S)) {
            lostPasses_ = 0;
            return false;
        }
        if (lostPasses_++ == 0) convWhenLost_ = S.CONV;
        return lostPasses_ >= LOST_PASSES && S.CONV > LOST_PROGRESS * convWhenLost_;
    }

private:
    PairHistoryState committed_;
    std::vector<char> ownHistory_;  // pairs whose history runs from pass to pass
    // the springs' history before the pass and the solved increment, kept
    // for the line search (members, so that a pass allocates nothing)
    PairHistoryState beforePass_;
    Vec<double> increment_;
    bool stalledOnce_ = false;
    int stalled_ = 0, lostPasses_ = 0;
    double bestConv_ = 0.0, convWhenLost_ = 0.0;
};

}  // namespace

void solveSecant(ModelStore& S, Workspace& WS, int step, int ITMAX) {
    SecantPasses passes(S);
    prepareStep(S, WS, true);
    do {
        passes.pass(S, WS, step);
        if (S.ITER == 0) break;
        passes.watchStall(S);
        if (passes.givenUp(S)) {
            noteNoEquilibrium(WS.iteration, step, "; the step ends unconverged");
            break;
        }
    } while (S.ITER <= ITMAX);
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
    std::string s = std::to_string(rec.steps) + " steps, " +
                    std::to_string(rec.unconverged.size()) + " not converged";
    if (!rec.unconverged.empty()) s += " (steps " + stepList(rec.unconverged) + ")";
    if (rec.strategy == Iteration::Auto)
        s += ", " + std::to_string(rec.resolved.size()) + " solved again by the secant iteration" +
             (rec.resolved.empty() ? "" : " (steps " + stepList(rec.resolved) + ")");
    if (!rec.noEquilibrium.empty())
        s += ", " + std::to_string(rec.noEquilibrium.size()) + " without equilibrium (steps " +
             stepList(rec.noEquilibrium) + ")";
    return s;
}

}  // namespace ts
