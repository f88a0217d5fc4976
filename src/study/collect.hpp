#pragma once
// The study's results from the records of its cases: NAME.csv (a row per
// case, its values and figures), NAME.sum (failed cases, the best and the
// worst, each grid parameter's effect, the Monte Carlo estimate of the
// probability of cracking), NAME.mc.csv and the pictures.
#include <string>
#include <vector>

#include "study/case_result.hpp"
#include "study/study.hpp"

namespace ts::study {

struct Collected {
    int ok = 0, failed = 0, missing = 0;
};

// Reads the records of the cases and writes the study's files beside the
// study file; draws the pictures with python (empty: none).
Collected collectStudy(const Study& s, const std::vector<Case>& cases, const std::string& python,
                       const std::string& toolsDir, bool quiet);

// The Monte Carlo estimate of one grid point: the samples with a record of
// a normal run, those that crack (the run's verdict: a crack index below 1,
// or part of a joint open), and the exact interval.
struct Estimate {
    int samples = 0, cracked = 0, failed = 0;
    double p = 0.0;
    Interval interval;
};
Estimate estimateCracking(const std::vector<bool>& cracked, int failed, double level);

}  // namespace ts::study
