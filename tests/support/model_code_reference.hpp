#pragma once
// The Model Code's autogenous shrinkage and temperature-adjusted age, written
// here again on purpose for the tests that check the program's runs: a
// reference must not share the program's code.
#include <cmath>

namespace ts::test_support {

// Days of age at 20 degrees that t days at T degrees are worth.
inline double adjustedAge(double t, double T) { return t * std::exp(13.65 - 4000.0 / (273.0 + T)); }

// eps_cas(t) = -alpha_as (f / (6 + f))^2.5 1e-6 (1 - exp(-0.2 sqrt(t))),
// f = fcm / 10 [MPa], t the adjusted age; alpha_as 800 (S), 700 (N), 600 (R).
inline double autogenousShrinkage(double fcm, double alphaAs, double t) {
    const double f = 0.1 * fcm;
    return -alphaAs * std::pow(f / (6.0 + f), 2.5) * 1e-6 * (1.0 - std::exp(-0.2 * std::sqrt(t)));
}

}  // namespace ts::test_support
