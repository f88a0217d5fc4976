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
    // A gradient of zero mean bends the member: tension at the top, growing
    // step by step (0.6, 1.2, 1.8 in the elastic section).  The top row of
    // elements is a second group whose joint strength is small: the pairs of
    // the top fibre (shared corners keep the strong lower group's value)
    // reach it and soften, while the rest of the joint carries the moment.
    CaseSpec c = member("soft", 4, 4, {20.0, 20.0, 20.0, 20.0}, 1.0);
    c.temperature = [](int k, double, double z) { return 20.0 - 4.0 * k * (z / 0.2 - 0.5); };
    c.elementGroup = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2};
    c.groups.push_back(c.groups[0]);
    const double R = 0.5;
    c.groups[1].Q.assign(4, R);
    c.pcd1 = 5.0;
    c.pcd2 = 50.0;
    c.itmax = 200;
    const auto run = e2e::runCase(c);
    ASSERT_EQ(run.status, 0) << run.console;
    const auto scs = results(run, c, ".scs");
    ASSERT_EQ(scs.size(), 3u);
    for (int i = c.npt() - c.nx; i <= c.npt(); ++i) {  // the top fibre
        const double s1 = scs[0].values[i - 1], s2 = scs[1].values[i - 1], s3 = scs[2].values[i - 1];
        EXPECT_LT(s1, R) << "node " << i;   // opened beyond its yield opening in step 1
        EXPECT_GT(s1, 0.25 * R) << "node " << i;  // on the first softening branch
        EXPECT_LT(s2, s1) << "node " << i;  // and softening further
        EXPECT_LT(s3, s2) << "node " << i;
    }
    // the row below, strong, takes clearly more than the 0.9 the elastic
    // section would give it in step 3
    const int below = c.npt() - 2 * (c.nx + 1) + 1;
    EXPECT_GT(scs[2].values[below - 1], 1.2 * 3 * E * ALPHA * 4.0 * 0.25);
    EXPECT_EQ(e2e::countOccurrences(run.console, "NOT CONVERGENCE"), 0) << run.console;
}

}  // namespace
