// The creep law on its own: the Model Code's formulas at values worked out
// by hand, the chain's fit against the compliance it stands for, and the
// exponential algorithm against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "creep/chain.hpp"
#include "creep/exponential.hpp"
#include "creep/model_code.hpp"

namespace ts::creep {
namespace {

LiftCreep modelCode(double fcm, int cement) {
    LiftCreep c;
    c.model = LiftCreep::Model::ModelCode;
    c.fcm = fcm;
    c.e28 = modulusFromStrength(fcm);
    c.cementAlpha = cement;
    return c;
}

CreepState chainFor(const LiftCreep& c) {
    CreepState C;
    C.creep = true;
    C.LIFTC.resize(1);
    C.LIFTC(1) = c;
    setUpChain(C);
    return C;
}

TEST(ModelCode, AgesStrengthsAndShrinkageAtHandValues) {
    // 20 degrees is the reference: a day is worth a day, to 0.2 %
    EXPECT_NEAR(adjustedAgeIncrement(1.0, 20.0), 1.0, 2e-3);
    // 40 degrees: exp(13.65 - 4000/313) = 2.38
    EXPECT_NEAR(adjustedAgeIncrement(1.0, 40.0), std::exp(13.65 - 4000.0 / 313.0), 1e-12);
    EXPECT_NEAR(adjustedAgeIncrement(1.0, 40.0), 2.38, 0.01);
    struct Case { double t0; int alpha; double expected; };
    const Case ages[] = {
        {1.0, 1, 4.0},     // R: 1 * (9/3 + 1)
        {1.0, -1, 0.5},    // S: 1/4, held at half a day
        {28.0, 0, 28.0},   // N: no correction
        {7.0, 1, 7.0 * (9.0 / (2.0 + std::pow(7.0, 1.2)) + 1.0)},
    };
    for (const Case& a : ages) EXPECT_NEAR(correctedLoadingAge(a.t0, a.alpha), a.expected, 1e-12) << a.t0;

    // basic creep of C30 (fcm 38) loaded at 28 days for 10000 days:
    // 1.8/38^0.7 = 0.14104, (30/28 + 0.035)^2 = 1.22418, ln(12241.8 + 1) = 9.4127
    LiftCreep c = modelCode(38.0, 0);
    EXPECT_NEAR(basicCreep(c, 28.0, 1e4), 0.14104 * 9.4127, 5e-4);
    EXPECT_EQ(dryingCreep(c, 28.0, 1e4), 0.0);
    // drying at 50 % RH, h = 200 mm, after 10000 days: 412/38^1.4 = 2.5299,
    // 0.5/cbrt(0.2) = 0.8550, 1/(0.1 + 28^0.2) = 0.48845, beta_h = 300 +
    // 250 sqrt(35/38) = 539.9, gamma = 1/(2.3 + 3.5/sqrt(28)) = 0.33767:
    // (1e4/10539.9)^0.33767 = 0.98240
    c.drying = true;
    c.humidity = 50.0;
    c.notionalSize = 200.0;
    EXPECT_NEAR(dryingCreep(c, 28.0, 1e4), 2.5299 * 0.8550 * 0.48845 * 0.98240, 1e-3);

    // autogenous shrinkage of fcm 38, cement N: -700 (3.8/9.8)^2.5 = -65.5e-6
    LiftShrinkage s{true, 38.0, autogenousAlpha(0), 0.0};
    EXPECT_NEAR(autogenousShrinkage(s, 1e6), -65.5e-6, 0.1e-6);
    EXPECT_NEAR(autogenousShrinkage(s, 25.0), -65.5e-6 * (1.0 - std::exp(-1.0)), 0.1e-6);
    EXPECT_EQ(autogenousShrinkage(s, 0.0), 0.0);
    EXPECT_NEAR(modulusFromStrength(38.0), 21500.0 * std::cbrt(3.8), 1e-9);
}

// The fit's error against the whole compliance J = 1/E(t0) + phi/E28 over
// load durations of 0.01 .. 1000 days, at early and late loading ages and
// with drying.  docs/creep.md quotes these figures.
TEST(Chain, FitsTheCompliance) {
    struct Case { double fcm; int cement; bool drying; double t0; double limit; };
    const Case cases[] = {
        {38.0, 0, false, 0.5, 0.01}, {38.0, 0, false, 1.0, 0.01},  {38.0, 0, false, 3.0, 0.01},
        {38.0, 0, false, 7.0, 0.01}, {38.0, 0, false, 28.0, 0.01}, {60.0, 1, false, 1.0, 0.01},
        {25.0, -1, true, 3.0, 0.01}, {38.0, 0, true, 28.0, 0.005},
    };
    for (const Case& k : cases) {
        LiftCreep c = modelCode(k.fcm, k.cement);
        c.drying = k.drying;
        c.humidity = 60.0;
        c.notionalSize = 300.0;
        CreepState C = chainFor(c);
        Vec<double> a;
        fitChain(C, c, k.t0, a);
        for (int m = 1; m <= C.NU; ++m) EXPECT_GE(a(m), 0.0);
        const double E0 = c.e28 * std::sqrt(std::exp(0.25 * (1.0 - std::sqrt(28.0 / k.t0))));
        double worst = 0.0;
        for (double lg = -2.0; lg <= 3.0 + 1e-9; lg += 0.05) {
            const double d = std::pow(10.0, lg);
            const double J = 1.0 / E0 + creepCompliance(c, k.t0, d);
            worst = std::max(worst, std::fabs(1.0 / E0 + chainCompliance(C, a, d) - J) / J);
        }
        std::printf("fit error: fcm %g cement %d drying %d t0 %g: %.4f %%\n", k.fcm, k.cement, k.drying, k.t0,
                    100.0 * worst);
        EXPECT_LT(worst, k.limit) << k.t0;
    }
}

// Constant stress is linear in every step: the algorithm must reproduce the
// chain's creep exactly, whatever the step.
TEST(Exponential, ConstantStressCreepsAlongTheChain) {
    const LiftCreep c = modelCode(38.0, 0);
    CreepState C = chainFor(c);
    Vec<double> a;
    fitChain(C, c, 3.0, a);
    for (double dt : {0.1, 1.0, 7.0}) {
        Vec<double> BETA, LAMBDA;
        std::vector<double> gam(static_cast<std::size_t>(C.NU), 0.0);
        const double sigma = 2.0;
        // the load: a jump in a step too short for any unit to creep
        stepFactors(C.TAU, 1e-12, BETA, LAMBDA);
        for (int m = 1; m <= C.NU; ++m) gam[m - 1] = LAMBDA(m) * a(m) * sigma;
        stepFactors(C.TAU, dt, BETA, LAMBDA);
        double creep = 0.0, t = 0.0;
        for (int n = 1; n <= 30; ++n) {
            for (int m = 1; m <= C.NU; ++m) {
                creep += (1.0 - BETA(m)) * gam[m - 1];
                gam[m - 1] *= BETA(m);
            }
            t += dt;
            // to 1e-8: all the load step leaves out is its own creep over 1e-12 days
            EXPECT_NEAR(creep, sigma * chainCompliance(C, a, t), 1e-8 * sigma * chainCompliance(C, a, t)) << dt << " " << n;
        }
    }
    double u[6];
    const double s[6] = {1.0, 0.0, 0.0, 0.5, 0.0, 0.0};
    unitCompliance(0.2, s, u);
    EXPECT_DOUBLE_EQ(u[0], 1.0);
    EXPECT_DOUBLE_EQ(u[1], -0.2);
    EXPECT_DOUBLE_EQ(u[3], 2.0 * 1.2 * 0.5);
}

}  // namespace
}  // namespace ts::creep

namespace ts::creep {
namespace {

// The fit's sampler works out the loading age's terms once: it must give
// what the single formula gives, with and without drying.
TEST(ModelCode, SampledCompliancesAreTheSingleOnes) {
    LiftCreep c;
    c.model = LiftCreep::Model::ModelCode;
    c.fcm = 30.0;
    c.e28 = 31000.0;
    c.cementAlpha = 1;
    const double d[] = {0.0, 1e-3, 0.1, 2.0, 50.0, 3000.0};
    for (bool drying : {false, true}) {
        c.drying = drying;
        c.humidity = 55.0;
        c.notionalSize = 250.0;
        double J[6];
        creepCompliances(c, 2.5, d, 6, J);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(J[i], creepCompliance(c, 2.5, d[i]), 1e-15) << drying << " " << d[i];
    }
}

}  // namespace
}  // namespace ts::creep
