#pragma once
#include <functional>

#include "model/store.hpp"
#include "results/summary.hpp"
#include "run/options.hpp"

namespace ts {

// The program: base name from the first argument, input stage, step loop.
// Returns the exit status of a normal end (fatal conditions end the process).
int runMain(int argc, char** argv);

// What sees the store at the end of every step: the state the step leaves
// (displacements, internal forces, the reactions of the restrained
// equations), before the next step rebuilds the model.
using StepObserver = std::function<void(const ModelStore&)>;

// What sees the store and the run's record of its worst points at the end
// (a front end's verdict); called only when the extra results are written.
using FinishObserver = std::function<void(const ModelStore&, const results::RunRecord&)>;

// The analysis of the file set options.base in the working folder, as the
// program runs it after reading its command line.
int runAnalysis(const RunOptions& options, const StepObserver& afterStep = {}, const FinishObserver& atEnd = {});

}  // namespace ts
