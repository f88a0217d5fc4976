#pragma once
// The workspace of a run: everything the solution of the steps keeps beside
// the store between calls (the factors of the free block, the working
// vectors of the partitioned solution, the integration rule, the stage times
// of the last step).  The run owns one and passes it down; nothing of it
// lives in file-scope or function-static variables, so two runs in one
// process share nothing.
#include <memory>
#include <vector>

#include "model/arrays.hpp"
#include "solid/hexa.hpp"
#include "solve/iteration.hpp"

namespace ts {

// Wall-clock time (seconds) of the stages of the last step that SOLV solved;
// a few clock readings per pass, nothing else.  Read by the caller (the
// benchmark) after the step.
struct StepTimes {
    double assembly = 0.0;    // numbering, load vector and assembly of the global matrix
    double pattern = 0.0;     //   of which the pattern pass (a new step model only)
    double firstSolve = 0.0;  // CALMAT of the first pass: factorisation and first solution
    double factor = 0.0;      //   of which the sparse factorisation of the free block (with its
                              //   ordering and analysis when the pattern is new)
    double solves = 0.0;      // CALMAT of the correction passes, with the same factors
    double forces = 0.0;      // every pass: displacement update, internal forces, measure
    int passes = 0;           // passes of the step, the first one included
};

// Working vectors of the partitioned solution, sized by equation.
struct CalmatWork {
    Vec<double> XEQ, YEQ;          // by equation: displacement, force (reaction or load)
    Vec<double> PF, KUR, BF;       // by free equation
    Vec<double> UR, KRF, KRR, RR;  // by restrained equation
};

struct SparseFactor;  // the sparse factors of the free block (solve/free_block.cpp)

// What the supernodal path did with its factors over the run: how often it
// factorised and how often it solved by conjugate gradients preconditioned
// with the factor of an earlier matrix (see solve/free_block.hpp).
struct FactorRecord {
    bool reuse = true;             // false: every new matrix is factorised (TS_FACTOR_EVERY_STEP)
    int factorisations = 0;
    std::vector<int> factorSteps;  // the steps that factorised, each once
    int iterativeSolves = 0;       // solves by the preconditioned conjugate gradients
    long long iterations = 0;      // their iterations
    int abandoned = 0;             // iterative solves given up for a factorisation
    double budget = 0.0;           // iterations of the conjugate gradients that cost as much as a factorisation
};

// How often the next step's factorisation was prepared on a second thread
// and how often a step took it (solve/factor_ahead.hpp).
struct AheadRecord {
    int prepared = 0;  // steps whose factor the worker prepared
    int used = 0;      // steps whose gathered matrix was the one prepared, bit for bit
};

class FactorAhead;  // the worker that prepares the next step's factor (solve/factor_ahead.hpp)

struct Workspace {
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    HexRule rule;       // the 2 x 2 x 2 rule of the solids
    HexGeometry geometry;  // the solids' geometry at their points, kept across passes and steps
    CalmatWork calmat;
    std::unique_ptr<SparseFactor> factor;
    StepTimes times;
    IterationRecord iteration;  // the iteration of the steps and the steps it left unsettled
    FactorRecord factors;  // the supernodal path's factorisations and iterative solves
    int fallbacks = 0;  // steps solved by the dense LU because the sparse factors could not be trusted
    // Secant iteration: the values of the sparse matrix from the solids, the
    // beam and its ties alone, which the passes of a step do not change;
    // empty when not formed for the current step model.
    std::vector<double> unchangingStiffness;
    AheadRecord ahead;
    // The worker, when the run has installed one; last, so that it ends
    // first.
    std::unique_ptr<FactorAhead> worker;
};

}  // namespace ts
