#include "study/sampling.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/normal.hpp>

namespace ts::study {

double normalCdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

double normalQuantile(double p) { return boost::math::quantile(boost::math::normal_distribution<double>(), p); }

namespace {

// The lognormal's parameters of the log from the variable's mean and sd.
void logParameters(double mean, double sd, double& mu, double& sigma) {
    sigma = std::sqrt(std::log1p((sd / mean) * (sd / mean)));
    mu = std::log(mean) - 0.5 * sigma * sigma;
}

}  // namespace

double RandomLaw::cdf(double x) const {
    switch (law) {
        case Law::Normal: return normalCdf((x - mean) / sd);
        case Law::Lognormal: {
            if (x <= 0.0) return 0.0;
            double mu = 0.0, sigma = 0.0;
            logParameters(mean, sd, mu, sigma);
            return normalCdf((std::log(x) - mu) / sigma);
        }
        case Law::Uniform: return std::clamp((x - low) / (high - low), 0.0, 1.0);
    }
    return 0.0;
}

double RandomLaw::quantile(double p) const {
    switch (law) {
        case Law::Normal: return mean + sd * normalQuantile(p);
        case Law::Lognormal: {
            double mu = 0.0, sigma = 0.0;
            logParameters(mean, sd, mu, sigma);
            return std::exp(mu + sigma * normalQuantile(p));
        }
        case Law::Uniform: return low + p * (high - low);
    }
    return 0.0;
}

double RandomLaw::at(double u) const {
    const double a = std::isfinite(lower) ? cdf(lower) : 0.0;
    const double b = std::isfinite(upper) ? cdf(upper) : 1.0;
    const double p = std::clamp(a + u * (b - a), 1e-300, 1.0 - 1e-16);
    return std::clamp(quantile(p), lower, upper);
}

double RandomLaw::central() const {
    const double m = law == Law::Uniform ? 0.5 * (low + high) : mean;
    return std::clamp(m, lower, upper);
}

std::vector<std::vector<double>> choleskyFactor(const std::vector<std::vector<double>>& C) {
    const std::size_t n = C.size();
    std::vector<std::vector<double>> L(n, std::vector<double>(n, 0.0));
    for (std::size_t j = 0; j < n; ++j) {
        double d = C[j][j];
        for (std::size_t k = 0; k < j; ++k) d -= L[j][k] * L[j][k];
        if (!(d > 1e-12)) return {};
        L[j][j] = std::sqrt(d);
        for (std::size_t i = j + 1; i < n; ++i) {
            double s = C[i][j];
            for (std::size_t k = 0; k < j; ++k) s -= L[i][k] * L[j][k];
            L[i][j] = s / L[j][j];
        }
    }
    return L;
}

std::vector<std::vector<double>> drawSamples(const std::vector<RandomLaw>& laws, const Sampling& s) {
    const std::size_t n = laws.size(), N = static_cast<std::size_t>(s.samples);
    std::mt19937_64 engine(s.seed);
    // a probability strictly inside (0, 1) from 53 random bits
    auto uniform = [&] { return (static_cast<double>(engine() >> 11) + 0.5) * 0x1.0p-53; };
    // the probability of each variable in each sample, independent
    std::vector<std::vector<double>> u(N, std::vector<double>(n));
    if (s.latinHypercube) {
        // each variable's N strata of equal probability, one sample in each, in random order
        for (std::size_t v = 0; v < n; ++v) {
            std::vector<std::size_t> order(N);
            std::iota(order.begin(), order.end(), 0);
            for (std::size_t i = N; i > 1; --i) std::swap(order[i - 1], order[engine() % i]);
            for (std::size_t k = 0; k < N; ++k) u[k][v] = (static_cast<double>(order[k]) + uniform()) / static_cast<double>(N);
        }
    } else {
        for (auto& row : u) {
            for (double& x : row) x = uniform();
        }
    }
    if (!s.correlation.empty()) {
        // correlated normal scores z = L y of the independent scores y
        const auto L = choleskyFactor(s.correlation);
        for (auto& row : u) {
            std::vector<double> y(n), z(n, 0.0);
            for (std::size_t v = 0; v < n; ++v) y[v] = normalQuantile(row[v]);
            for (std::size_t i = 0; i < n; ++i) {
                for (std::size_t k = 0; k <= i; ++k) z[i] += L[i][k] * y[k];
            }
            for (std::size_t v = 0; v < n; ++v) row[v] = normalCdf(z[v]);
        }
    }
    std::vector<std::vector<double>> x(N, std::vector<double>(n));
    for (std::size_t k = 0; k < N; ++k) {
        for (std::size_t v = 0; v < n; ++v) x[k][v] = laws[v].at(u[k][v]);
    }
    return x;
}

Interval clopperPearson(int k, int n, double level) {
    const double alpha = 1.0 - level;
    Interval i;
    if (n <= 0) return i;
    // the beta quantiles of the binomial's exact bounds
    if (k > 0) i.low = boost::math::quantile(boost::math::beta_distribution<double>(k, n - k + 1), alpha / 2.0);
    if (k < n) i.high = boost::math::quantile(boost::math::beta_distribution<double>(k + 1, n - k), 1.0 - alpha / 2.0);
    return i;
}

}  // namespace ts::study
