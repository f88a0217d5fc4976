#pragma once
// Which iteration solves the steps, and what the run has to say about them
// at its end.
#include <string>
#include <vector>

namespace ts {

enum class Iteration {
    Initial,  // the matrix of the step start for every pass (the default)
    Secant,   // the matrix re-formed in every pass with the secant stiffness of the softening families
    Auto,     // initial; a step that reaches the pass limit solved again from its start by the secant iteration
};

// "initial", "secant" or "auto"; false for any other text.
inline bool iterationFromName(const std::string& name, Iteration& it) {
    if (name == "initial") it = Iteration::Initial;
    else if (name == "secant") it = Iteration::Secant;
    else if (name == "auto") it = Iteration::Auto;
    else return false;
    return true;
}

// The strategy of the run and the steps it could not settle.
struct IterationRecord {
    Iteration strategy = Iteration::Initial;
    bool report = false;                  // an iteration was chosen: the run reports on standard error
    int steps = 0;                        // steps solved
    std::vector<int> unconverged;         // steps that ended at the pass limit (or without equilibrium)
    std::vector<int> resolved;            // steps solved again by the secant iteration (auto)
    std::vector<int> noEquilibrium;       // steps in which the whole joint section had lost its strength
};

}  // namespace ts
