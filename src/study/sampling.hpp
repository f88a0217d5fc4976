#pragma once
// The random variables of a Monte Carlo study: their laws (normal,
// lognormal, uniform; truncated to a range where physics needs it), a
// correlation between them (a Gaussian copula: correlated standard normal
// scores, each turned into its variable through its own law), and the
// samples, drawn at random or by Latin hypercube.
#include <cstdint>
#include <string>
#include <vector>

namespace ts::study {

enum class Law { Normal, Lognormal, Uniform };

struct RandomLaw {
    Law law = Law::Normal;
    double mean = 0.0, sd = 0.0;       // normal and lognormal: of the variable itself
    double low = 0.0, high = 0.0;      // uniform
    double lower = -1.0 / 0.0, upper = 1.0 / 0.0;  // truncation, infinite where none
    // the law's distribution function and its inverse, before truncation
    double cdf(double x) const;
    double quantile(double p) const;
    // the variable at probability u of its truncated law, 0 < u < 1
    double at(double u) const;
    // the value of the mean case: the mean, held within the truncation
    double central() const;
};

struct Sampling {
    int samples = 0;
    std::uint64_t seed = 1;
    bool latinHypercube = false;
    std::vector<std::vector<double>> correlation;  // n x n, unit diagonal; empty: independent
};

// samples x variables values, row s the s-th sample.  Reproducible: the same
// laws, correlation, seed and count give the same values on every machine
// (a 64-bit Mersenne twister, turned into probabilities without a library's
// own distribution, whose algorithm the standard leaves open).
std::vector<std::vector<double>> drawSamples(const std::vector<RandomLaw>& laws, const Sampling& s);

// The Cholesky factor L (L L^T = C) of a correlation matrix; empty when C
// is not positive definite.
std::vector<std::vector<double>> choleskyFactor(const std::vector<std::vector<double>>& C);

// Standard normal distribution function and its inverse.
double normalCdf(double z);
double normalQuantile(double p);

// The two-sided exact (Clopper-Pearson) confidence interval of a
// probability estimated as k events in n trials, at the given level (0.95).
struct Interval {
    double low = 0.0, high = 1.0;
};
Interval clopperPearson(int k, int n, double level);

}  // namespace ts::study
