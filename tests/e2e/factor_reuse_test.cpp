// Reuse of the supernodal factor across steps: a member beyond the old
// capacity (about 3,700 free equations) with a lift placed in step 3, a
// modulus that grows by a few per cent a step and once jumps tenfold.  The
// run in this process with the reuse (the default) and with
// TS_FACTOR_EVERY_STEP: the first factorises where it must (the first step,
// the placing, the jump) and solves the step after each iteratively; both give
// the same displacements to 1e-9 of the largest one, in every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "case_files.hpp"
#include "model/capacity.hpp"
#include "run/entry.hpp"
#include "support/console_capture.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int NTIM = 9;        // 8 steps
constexpr int PLACING = 4;     // time point at which the upper lift is placed: step 3
constexpr int JUMP_STEP = 6;   // the lower lift's modulus ten times that of the step before

e2e::CaseSpec liftedMember() {
    e2e::CaseSpec c;
    c.base = "reuse";
    c.nx = 12;
    c.ny = 8;
    c.width = 2.4;
    c.height = 1.6;
    c.nlay = 10;
    c.length = 6.0;
    for (int k = 0; k < NTIM; ++k) c.times.push_back(static_cast<double>(k));
    c.temperature = [](int k, double y, double z) { return 20.0 + 2.0 * k * (1.0 - 0.3 * y) + 1.5 * k * z; };
    c.elementGroup.assign(96, 1);
    std::fill(c.elementGroup.begin() + 48, c.elementGroup.end(), 2);  // rows 5..8: the upper lift
    e2e::GroupSpec lower, upper;
    for (int k = 1; k <= NTIM; ++k) {
        // a few per cent a step, then tenfold at the jump
        const double e = 20000.0 * (1.0 + 0.03 * k) * (k >= JUMP_STEP + 1 ? 10.0 : 1.0);
        lower.E.push_back(e);
        upper.E.push_back(k < PLACING ? 0.0 : 8000.0 + 500.0 * k);
        lower.Q.push_back(1.0e5);
        upper.Q.push_back(1.0e5);
    }
    upper.iplc = PLACING;
    c.groups = {lower, upper};
    return c;
}

struct RunOfCase {
    std::vector<std::vector<double>> UDOF;  // by step
    std::string errors;
    int status = -1;
    int nfre = 0;
};

RunOfCase runIn(const fs::path& dir, const std::string& base, bool factorEveryStep) {
    RunOfCase r;
    if (factorEveryStep) setenv("TS_FACTOR_EVERY_STEP", "1", 1);
    else unsetenv("TS_FACTOR_EVERY_STEP");
    ts::RunOptions options;
    options.base = base;
    options.extras.extras = false;
    auto observe = [&](const ts::ModelStore& S) {
        r.UDOF.emplace_back(S.UDOF.data(), S.UDOF.data() + S.NDOF);
        r.nfre = S.NFRE;
    };
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    ::testing::internal::CaptureStderr();
    ts::test_support::console([&] { r.status = ts::runAnalysis(options, observe); });
    r.errors = ::testing::internal::GetCapturedStderr();
    fs::current_path(here);
    unsetenv("TS_FACTOR_EVERY_STEP");
    return r;
}

// The steps of the summary's "N factorisations (steps 1-3 6)".
std::vector<int> factorisedSteps(const std::string& errors) {
    std::smatch m;
    if (!std::regex_search(errors, m, std::regex("factorisations? \\(steps ([-0-9 ]+)\\)"))) return {};
    std::vector<int> steps;
    const std::regex item("([0-9]+)(-([0-9]+))?");
    const std::string list = m[1];
    for (auto it = std::sregex_iterator(list.begin(), list.end(), item); it != std::sregex_iterator(); ++it) {
        const int a = std::stoi((*it)[1]);
        const int b = (*it)[3].matched ? std::stoi((*it)[3]) : a;
        for (int s = a; s <= b; ++s) steps.push_back(s);
    }
    return steps;
}

int iterativeSolves(const std::string& errors) {
    std::smatch m;
    return std::regex_search(errors, m, std::regex("([0-9]+) solves by conjugate gradients")) ? std::stoi(m[1]) : -1;
}

TEST(FactorReuse, RefactorisesWhereItMustAndGivesTheDisplacementsOfAFactorisationEveryStep) {
    const e2e::CaseSpec c = liftedMember();
    const fs::path dir = e2e::freshDir("factor-reuse");
    e2e::writeCase(c, dir);
    const RunOfCase reuse = runIn(dir, c.base, false);
    const RunOfCase every = runIn(dir, c.base, true);
    ASSERT_EQ(reuse.status, 0) << reuse.errors;
    ASSERT_EQ(every.status, 0) << every.errors;
    ASSERT_GT(reuse.nfre, ts::MXDOF);  // the supernodal path
    ASSERT_EQ(reuse.UDOF.size(), static_cast<std::size_t>(NTIM - 1));
    ASSERT_EQ(every.UDOF.size(), reuse.UDOF.size());

    const std::vector<int> steps = factorisedSteps(reuse.errors);
    EXPECT_EQ(factorisedSteps(every.errors), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << every.errors;
    EXPECT_EQ(iterativeSolves(every.errors), 0);
    for (int must : {1, PLACING - 1, JUMP_STEP})
        EXPECT_NE(std::find(steps.begin(), steps.end(), must), steps.end()) << "step " << must << ": " << reuse.errors;
    // a step of a few per cent after a factorisation is solved with the factor
    // of the step before (later ones factorise when their iterations have
    // cost more than a factorisation would)
    for (int may : {2, PLACING, JUMP_STEP + 1})
        EXPECT_EQ(std::find(steps.begin(), steps.end(), may), steps.end()) << "step " << may << ": " << reuse.errors;
    EXPECT_GE(iterativeSolves(reuse.errors), 6) << reuse.errors;

    for (std::size_t k = 0; k < reuse.UDOF.size(); ++k) {
        const std::vector<double>& a = reuse.UDOF[k];
        const std::vector<double>& b = every.UDOF[k];
        double largest = 0.0, difference = 0.0;
        for (std::size_t d = 0; d < b.size(); ++d) {
            largest = std::max(largest, std::fabs(b[d]));
            difference = std::max(difference, std::fabs(a[d] - b[d]));
        }
        ASSERT_GT(largest, 0.0);
        EXPECT_LE(difference, 1e-9 * largest) << "step " << k + 1;
    }
}

}  // namespace
