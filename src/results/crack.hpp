#pragma once
// Cracking measures of one point, each a pure function of the point's
// stress, strength and spring state.  "No value" is a quiet NaN: the tables
// leave the field empty and the pictures show it as not coloured.
#include <array>

#include "steel/laws.hpp"

namespace ts::results {

// Tensile strength over tensile stress; below 1 cracking is expected.
// No value where the stress is not tensile.
double crackIndex(double strength, double stress);

// Probability of cracking for a crack index I, P = 1 - exp(-(I/a)^(-b));
// no value where I has none.
double crackProbability(double index, double a, double b);

// State of a joint spring: still on its elastic line, past its strength and
// carrying stress, or open without stress.
enum class SpringState { Elastic = 0, Softening = 1, Open = 2 };
SpringState springState(int yielded, double stress);
const char* stateName(SpringState s);

// Crack opening, the relative displacement beyond the elastic part
// delta - sigma/k; 0 for a spring that never left its elastic line.
double crackOpening(SpringState s, double delta, double stress, double k);

// The tensile envelope of the joint law, which a spring's stress never
// lies above: the law's own.
using ts::jointEnvelope;

// Largest principal stress of a symmetric stress (order xx, yy, zz, xy, yz,
// zx) and its unit direction.
struct Principal {
    double value = 0.0;
    std::array<double, 3> direction{};
};
Principal largestPrincipal(const std::array<double, 6>& sig);

}  // namespace ts::results
