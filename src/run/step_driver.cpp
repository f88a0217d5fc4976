#include "run/step_driver.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "beam/beam.hpp"
#include "io/fatal.hpp"
#include "io/stop_signal.hpp"
#include "io/records.hpp"
#include "model/step_model.hpp"
#include "solid/free_strain.hpp"
#include "solid/hexa.hpp"
#include "run/step_passes.hpp"
#include "solve/system.hpp"
#include "steel/bar_element.hpp"
#include "steel/bond.hpp"
#include "steel/node_pairs.hpp"

namespace ts {

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void loadVector(ModelStore& S) {
    // every equation receives exactly one value, so no clearing is needed
    for (int k = 1; k <= S.NDOF; ++k)
        if (S.IEQ(k) != 0) S.RHS(S.IEQ(k)) = S.FLOAD(k);
}

void clearGlobalMatrix(ModelStore& S) {
    for (int j = 1; j <= S.NEQ; ++j)
        for (int i = 1; i <= S.NEQ; ++i) S.GK(i, j) = 0.0;
}

// The families in the order of assembly: the solids (tied ones are
// assembled with the beam), the softening families (secant: with the secant
// stiffness of their current state), the beam and its ties.
void solidStiffness(ModelStore& S, const Workspace& WS) {
    HexStiffWork W;
    for (int e = 1; e <= S.NEL; ++e)
        if (S.ISURF(e) == 0) STIF8(S, e, WS.geometry, W);
}

void softeningStiffness(ModelStore& S, bool secant) {
    if (S.IPAIR != 0) secant ? NPMATSecant(S) : NPMAT(S);
    if (S.ISTEEL != 0) {
        secant ? STMATSecant(S) : STMAT(S);
        secant ? BOmatSecant(S) : BOmat(S);
    }
}

void beamStiffness(ModelStore& S, const Workspace& WS) {
    if (S.IBMFAM == 0) return;
    STIFB(S);
    STIFT(S, WS.geometry);
}

// Every family adds its element matrices through the one scatter.
void familyStiffness(ModelStore& S, const Workspace& WS, bool secant) {
    solidStiffness(S, WS);
    softeningStiffness(S, secant);
    beamStiffness(S, WS);
}

// The secant iteration's matrix in two parts: what its passes do not change
// (the solids, the beam and its ties) and the secant stiffness of the joint
// springs, the bars and the bond.
void unchangingStiffness(ModelStore& S, const Workspace& WS) {
    solidStiffness(S, WS);
    beamStiffness(S, WS);
}

}  // namespace

void assembleStiffness(ModelStore& S, Workspace& WS, bool secant, bool newStep) {
    WS.geometry.update(S, WS.rule);
    if (!S.GK.empty()) {
        clearGlobalMatrix(S);
        familyStiffness(S, WS, secant);
        return;
    }
    SparseStiffness& K = S.KSP;
    if (newStep) WS.unchangingStiffness.clear();
    // A correction pass of the secant iteration adds the softening families
    // to the unchanging part of its step.
    if (secant && !WS.unchangingStiffness.empty() && K.startValuesFrom(WS.unchangingStiffness)) {
        softeningStiffness(S, true);
        if (!K.missed()) return;
    }
    WS.unchangingStiffness.clear();
    // The pattern is built once for a step model; a value pass that finds an
    // entry outside it (the model changed) builds it anew and passes again.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (!K.hasPattern() || K.order() != S.NEQ || attempt == 2) {
            const Clock::time_point t0 = Clock::now();
            K.startPattern(S.NEQ);
            familyStiffness(S, WS, secant);
            K.finishPattern();
            WS.times.pattern += seconds(t0, Clock::now());
        }
        K.startValues();
        if (!secant) {
            familyStiffness(S, WS, false);
            if (!K.missed()) return;
            continue;
        }
        unchangingStiffness(S, WS);
        if (K.missed()) continue;
        WS.unchangingStiffness = K.values();
        softeningStiffness(S, true);
        if (!K.missed()) return;
        WS.unchangingStiffness.clear();
    }
}

namespace {

void solidForces(ModelStore& S, Workspace& WS) {
    WS.geometry.update(S, WS.rule);
    for (int e = 1; e <= S.NEL; ++e) hexForces(S, e, WS.rule, WS.geometry);
}

void familyForces(ModelStore& S) {
    if (S.IPAIR != 0) NPINTF(S);
    if (S.ISTEEL != 0) {
        STINTF(S, S.ITER, S.ITHERM);
        BOINTF(S);
    }
    if (S.IBMFAM != 0) {
        FINTB(S);
        TIEFT(S);  // last: it moves the forces gathered at the slaved x-dofs
    }
}

// The measure in E10.3, or its IEEE name, right-justified, when it has none.
io::Value measureValue(double conv) {
    if (std::isfinite(conv)) return conv;
    const std::string name = std::isnan(conv) ? "NaN" : (conv > 0 ? "Infinity" : "-Infinity");
    return std::string(10 - name.size(), ' ') + name;
}

void writePassRecord(double conv, int ITER, int step) {
    const bool finite = std::isfinite(conv);
    io::OutputFile::console().write(finite ? "'CONV,ITER,MMM=',E10.3,2I5" : "'CONV,ITER,MMM=',A10,2I5",
                                    {measureValue(conv), static_cast<long long>(ITER),
                                     static_cast<long long>(step)});
}

void writeNotConverged(double conv) {
    if (std::isfinite(conv))
        io::OutputFile::console().write("1X,'******* NOT CONVERGENCE *******',E13.4", {conv});
    else
        io::OutputFile::console().write("1X,'******* NOT CONVERGENCE *******',1X,A", {measureValue(conv)});
}

// The nodal forces of the step's creep and shrinkage strains, by equation;
// the forces at tied faces go to their beam node as the internal forces do.
void freeStrainLoads(ModelStore& S, Workspace& WS) {
    const Clock::time_point t0 = Clock::now();
    S.FIDOF.clear(S.NDOF);
    WS.geometry.update(S, WS.rule);
    for (int e = 1; e <= S.NEL; ++e) hexFreeStrainForces(S, e, WS.geometry);
    if (S.IBMFAM != 0) TIEFT(S);
    S.CREEP.FFREE.clear(S.NEQ);
    for (int k = 1; k <= S.NDOF; ++k)
        if (S.IEQ(k) != 0) S.CREEP.FFREE(S.IEQ(k)) += S.FIDOF(k);
    S.CREEP.seconds += seconds(t0, Clock::now());
}

}  // namespace

void prepareStep(ModelStore& S, Workspace& WS, bool secant) {
    StepTimes& times = WS.times;
    const Clock::time_point t0 = Clock::now();
    NUMEQ(S);
    loadVector(S);
    GAUSS8(WS.rule);
    if (S.CREEP.on()) freeStrainLoads(S, WS);
    S.ITER = 0;
    assembleStiffness(S, WS, secant, true);
    times.assembly += seconds(t0, Clock::now());
}

void solvePass(ModelStore& S, Workspace& WS, bool refactor) {
    StepTimes& times = WS.times;
    io::OutputFile& con = io::OutputFile::console();
    // Residual feedback at the load dofs; only the first pass reads RHS,
    // where RESID still holds what the previous step left.
    for (int i = 1; i <= 2; ++i) {
        const int d = S.LDOF(i);
        if (d == 0 || d > S.NDOF) continue;
        const int q = S.IEQ(d);
        if (q != 0) S.RHS(q) -= S.LFAC(i) * S.RESID(q);
    }
    con.write("1X,'----Before CALMAT-------'", {});
    const bool firstPass = (S.ITER == 0);
    // The first pass takes the forces of the step's creep and shrinkage
    // strains as loads; they are no external force, so the accumulated
    // external force leaves them out again.
    const bool freeStrain = firstPass && S.CREEP.on();
    if (freeStrain)
        for (int q = 1; q <= S.NEQ; ++q) S.RHS(q) += S.CREEP.FFREE(q);
    const Clock::time_point c0 = Clock::now();
    CALMAT(S, WS, S.ITER, refactor);
    if (freeStrain)
        for (int q = 1; q <= S.NEQ; ++q) {
            S.FTOT(q) -= S.CREEP.FFREE(q);
            S.RHS(q) -= S.CREEP.FFREE(q);
        }
    (firstPass ? times.firstSolve : times.solves) += seconds(c0, Clock::now());
    con.write("1X,'----After  CALMAT------'", {});
}

void applyIncrement(ModelStore& S, Workspace& WS) {
    const Clock::time_point c0 = Clock::now();
    S.FINTE.clear(S.NEQ);
    S.FIDOF.clear(S.NDOF);
    S.DUDOF.clear(S.NDOF);
    DISUPD(S);
    solidForces(S, WS);
    familyForces(S);
    for (int k = 1; k <= S.NDOF; ++k)
        if (S.IEQ(k) != 0) S.FINTE(S.IEQ(k)) = S.FIDOF(k);
    WS.times.forces += seconds(c0, Clock::now());
}

void measurePass(ModelStore& S, Workspace& WS, int step) {
    StepTimes& times = WS.times;
    const bool finite = CONVCK(S, S.ITER);
    ++times.passes;
    writePassRecord(S.CONV, S.ITER, step);
    if (!finite) {
        writeNotConverged(S.CONV);
        warn("step " + std::to_string(step) + " (to time point " + std::to_string(step + 1) +
             ") met forces that are not numbers: look at the load factors of the highest placed lift, the joint "
             "stiffness PKN and the moduli of its lifts at that time point; the files of an earlier run of this "
             "name have been replaced");
        fatalStop("the residual or an internal force is not finite in step " +
                  std::to_string(step) + ": the run stops; the results of the earlier steps are kept");
    }
    if (const int signal = io::pendingStopSignal(); signal != 0) {
        fatalStop(std::string("STOPPED by ") + io::signalName(signal) + " in step " + std::to_string(step) +
                      ": the step is abandoned; the result files hold the steps before it",
                  128 + signal);
    }
}

void stepPass(ModelStore& S, Workspace& WS, int step) {
    solvePass(S, WS, false);
    applyIncrement(S, WS);
    measurePass(S, WS, step);
}

void noteNoEquilibrium(IterationRecord& rec, int step, const char* tail) {
    if (!rec.noEquilibrium.empty() && rec.noEquilibrium.back() == step) return;  // named already
    rec.noEquilibrium.push_back(step);
    std::fprintf(stderr,
                 "step %d: no equilibrium: the whole joint section has lost its strength and no bar crosses it, "
                 "so the restraint force at the beam node has nothing to hold it%s\n",
                 step, tail);
}

void finishStep(ModelStore& S, Workspace& WS, int step) {
    IterationRecord& rec = WS.iteration;
    ++rec.steps;
    if (S.ITER != 0) {
        writeNotConverged(S.CONV);
        rec.unconverged.push_back(step);
        if (rec.report && jointWithoutEquilibrium(S)) noteNoEquilibrium(rec, step, "");
    }
    // each family commits the history of its laws for the next step (the
    // joint springs keep theirs as they go)
    commitBarHistory(S);
    commitBondHistory(S);
    // The accumulated external force becomes the internal force of the last
    // pass: what is left unbalanced is not carried into the next step.
    for (int q = 1; q <= S.NEQ; ++q) S.FTOT(q) -= S.RESID(q);
}

void solveInitial(ModelStore& S, Workspace& WS, int step, int ITMAX) {
    prepareStep(S, WS, false);
    do {
        stepPass(S, WS, step);
    } while (S.ITER > 0 && S.ITER <= ITMAX);
}

void nextStepMatrix(ModelStore& W, Workspace& WW) {
    stepModel(W);
    prepareStep(W, WW, false);
}

void SOLV(ModelStore& S, Workspace& WS, int step, int ITMAX) {
    WS.times = StepTimes{};
    switch (WS.iteration.strategy) {
        case Iteration::Initial: solveInitial(S, WS, step, ITMAX); break;
        case Iteration::Secant: solveSecant(S, WS, step, ITMAX); break;
        case Iteration::Auto: solveAuto(S, WS, step, ITMAX); break;
    }
    finishStep(S, WS, step);
}

}  // namespace ts
