// The program run end to end on generated members, against closed-form
// physics.  Units are metres and MPa: with E = 30000 per unit length the
// fixed lateral joint springs (1.0 per unit area) are negligible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "e2e/case_files.hpp"

namespace {

using e2e::CaseSpec;
using e2e::GroupSpec;

constexpr double E = 30000.0;
constexpr double ALPHA = 1.0e-5;
constexpr double ES = 200000.0;

GroupSpec group(int ntim, double modulus, double load) {
    GroupSpec g;
    g.E.assign(ntim, modulus);
    g.Q.assign(ntim, 1.0e5);  // strong enough never to open
    g.spra = g.sprb = load;
    return g;
}

// One group, times 0, 1, ..., temperatures given per time point.
CaseSpec member(const std::string& base, int nx, int ny, std::vector<double> uniformT, double load) {
    CaseSpec c;
    c.base = base;
    c.nx = nx;
    c.ny = ny;
    c.alpha = ALPHA;
    c.Es = ES;
    for (std::size_t k = 0; k < uniformT.size(); ++k) c.times.push_back(static_cast<double>(k));
    c.temperature = [uniformT](int k, double, double) { return uniformT[k]; };
    c.groups = {group(static_cast<int>(uniformT.size()), E, load)};
    return c;
}

std::vector<e2e::ResultBlock> results(const e2e::RunResult& r, const CaseSpec& c, const char* ext) {
    return e2e::readResults(r.dir / (c.base + ext));
}

double maxAbs(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

TEST(RestrainedMember, UniformRiseGivesMinusEAlphaDeltaTAtEveryPairOnAnyMesh) {
    for (auto [nx, ny] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{1, 4}}) {
        CaseSpec c = member("uni" + std::to_string(nx) + std::to_string(ny), nx, ny, {20.0, 30.0}, 1.0);
        const auto run = e2e::runCase(c);
        ASSERT_EQ(run.status, 0) << run.console;
        const auto scs = results(run, c, ".scs");
        ASSERT_EQ(scs.size(), 1u);
        ASSERT_EQ(static_cast<int>(scs[0].values.size()), c.npt());
        for (double s : scs[0].values) EXPECT_NEAR(s, -E * ALPHA * 10.0, 0.005) << nx << "x" << ny;
        // the member is held along its axis: the top face moves only by the
        // joint's compression sigma / PKN (written with its sign reversed)
        const auto dis = results(run, c, ".dis");
        for (double u : dis[0].values) EXPECT_NEAR(u, -E * ALPHA * 10.0 / c.pkn, 0.01e-6);
    }
}

TEST(RestrainedMember, EachStepAddsTheResponseWithTheModulusOfThatStep) {
    CaseSpec c = member("ageing", 2, 2, {20.0, 30.0, 35.0, 45.0}, 1.0);
    c.groups[0].E = {0.0, 10000.0, 20000.0, 30000.0};  // modulus at the end of each step
    const auto run = e2e::runCase(c);
    ASSERT_EQ(run.status, 0) << run.console;
    const auto scs = results(run, c, ".scs");
    ASSERT_EQ(scs.size(), 3u);
    const double expected[3] = {-10000.0 * ALPHA * 10.0,
                                -10000.0 * ALPHA * 10.0 - 20000.0 * ALPHA * 5.0,
                                -10000.0 * ALPHA * 10.0 - 20000.0 * ALPHA * 5.0 - 30000.0 * ALPHA * 10.0};
    for (int step = 0; step < 3; ++step) {
        EXPECT_DOUBLE_EQ(scs[step].time, step + 1.0);
        for (double s : scs[step].values) EXPECT_NEAR(s, expected[step], 0.005 * std::fabs(expected[step]));
    }
}

TEST(RestrainedMember, LinearGradientApproachesMinusEAlphaDeltaTAsTheMeshIsRefined) {
    // dT = 10 z / h: restrained in axial force and bending, the stress is
    // -E alpha dT at every fibre; a coarse section cannot represent the
    // in-plane thermal deformation exactly.
    for (auto [n, tol] : {std::pair{8, 0.03}, std::pair{12, 0.015}}) {
        CaseSpec c = member("grad" + std::to_string(n), n, n, {0.0, 0.0}, 1.0);
        c.temperature = [](int k, double, double z) { return k == 0 ? 20.0 : 20.0 + 10.0 * z / 0.2; };
        c.nlay = 1;
        const auto run = e2e::runCase(c);
        ASSERT_EQ(run.status, 0) << run.console;
        const auto scs = results(run, c, ".scs");
        ASSERT_EQ(scs.size(), 1u);
        const double full = E * ALPHA * 10.0;
        for (int i = 1; i <= c.npt(); ++i) {
            const double expected = -E * ALPHA * 10.0 * c.nodeZ(i) / 0.2;
            EXPECT_NEAR(scs[0].values[i - 1], expected, tol * full) << "node " << i << " of " << n << "x" << n;
        }
    }
}

TEST(FreeMember, UniformRiseExpandsWithoutJointStress) {
    CaseSpec c = member("free", 2, 2, {20.0, 30.0}, 0.0);
    c.length = 2.0;
    const auto run = e2e::runCase(c);
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_LT(maxAbs(results(run, c, ".scs")[0].values), 1e-3 * E * ALPHA * 10.0);
    // the top face is held by the joint; the free expansion shows at the tied end,
    // and the top face itself does not move
    EXPECT_LT(maxAbs(results(run, c, ".dis")[0].values), 1e-6);
}

TEST(Joint, ReachesItsStrengthAndSoftensOverLaterSteps) {
    // Cooling of the top fibres opens the joint there: tension beyond a small
    // strength, after which the stress falls along the softening branches.
    CaseSpec c = member("soft", 4, 4, {20.0, 20.0, 20.0, 20.0}, 1.0);
    c.temperature = [](int k, double, double z) { return 20.0 - 4.0 * k * z / 0.2; };
    c.groups[0].Q.assign(4, 0.5);
    c.itmax = 200;
    const auto run = e2e::runCase(c);
    ASSERT_EQ(run.status, 0) << run.console;
    const auto scs = results(run, c, ".scs");
    ASSERT_EQ(scs.size(), 3u);
    const int top = c.npt();  // a corner of the top fibre
    // linear before opening: 1.2 MPa demanded at step 1 already exceeds 0.5
    for (const auto& b : scs) {
        for (double s : b.values) {
            EXPECT_TRUE(std::isfinite(s));
            EXPECT_LE(s, 0.5 + 1e-3);  // never above the strength
        }
    }
    EXPECT_LT(scs[2].values[top - 1], scs[0].values[top - 1] + 1e-9);  // softening: less than it carried before
    EXPECT_GT(e2e::countOccurrences(run.console, "CONV,ITER,MMM="), 3);
}

}  // namespace
