#pragma once
// The run's record of its worst points and the summary written from it.
#include <string>
#include <vector>

#include "model/store.hpp"
#include "results/step_view.hpp"
#include "results/tables.hpp"

namespace ts::results {

// Where and when an extreme was met.
struct Extreme {
    double value = 0.0;  // NaN: never met
    int where = 0;       // node, element or bar; 0: never met
    int step = 0;
    double day = 0.0;
};

struct LiftRecord {
    Extreme joint;    // smallest crack index of its joint springs
    Extreme element;  // smallest crack index of its solid elements
};

struct RunRecord {
    std::vector<LiftRecord> lifts;  // 1-based by lift (entry 0 unused)
    Extreme joint, element;         // smallest crack indices of the run
    std::vector<int> firstCracked;  // step in which each spring left its elastic line (0: never), 1-based
    Extreme opening;                // largest crack opening
    Extreme barMax, barMin;         // extreme bar stresses of the last layer
    std::vector<std::pair<int, double>> notConverged;  // steps and their days
    std::vector<int> nodeLift;      // lift of each section node, 1-based
    int steps = 0;                  // steps recorded
    double lastDay = 0.0;
};

RunRecord startRecord(const ModelStore& S, const Lifts& L);
void recordStep(RunRecord& r, const StepView& v, const StepExtremes& x);

// The summary a person reads first.  seconds < 0: the run has not ended.
std::string summaryText(const ModelStore& S, const RunRecord& r, const std::string& name, double seconds);
// Its short form for standard error.
std::string shortSummary(const ModelStore& S, const RunRecord& r, const std::string& sumPath);

}  // namespace ts::results
