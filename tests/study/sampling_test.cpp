// The laws of the random variables against their closed-form distribution
// functions, Latin hypercube strata, the correlation of the normal scores,
// reproducibility by seed, and the exact interval of a binomial estimate
// against its defining sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "study/sampling.hpp"

namespace ts::study {
namespace {

double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Empirical distribution of one column at x.
double below(const std::vector<std::vector<double>>& x, std::size_t column, double at) {
    double n = 0;
    for (const auto& row : x) n += row[column] < at;
    return n / x.size();
}

TEST(Sampling, EachLawFollowsItsDistributionFunctionWithinTruncation) {
    RandomLaw normal;  // N(2.9, 0.29)
    normal.mean = 2.9;
    normal.sd = 0.29;
    RandomLaw lognormal;  // mean 32, sd 3.2: log ~ N(mu, s), s^2 = ln(1 + 0.01)
    lognormal.law = Law::Lognormal;
    lognormal.mean = 32.0;
    lognormal.sd = 3.2;
    RandomLaw uniform;
    uniform.law = Law::Uniform;
    uniform.low = 5.0;
    uniform.high = 15.0;
    RandomLaw truncated = normal;  // N(2.9, 0.29) held to [2.6, 3.5]
    truncated.lower = 2.6;
    truncated.upper = 3.5;
    const double s = std::sqrt(std::log(1.01)), mu = std::log(32.0) - s * s / 2;
    const double a = Phi((2.6 - 2.9) / 0.29), b = Phi((3.5 - 2.9) / 0.29);
    struct Check {
        std::size_t column;
        double at, expected;
    };
    const std::vector<Check> checks = {
        {0, 2.6, Phi(-0.3 / 0.29)}, {0, 2.9, 0.5}, {0, 3.3, Phi(0.4 / 0.29)},
        {1, 28.0, Phi((std::log(28.0) - mu) / s)}, {1, 32.0, Phi((std::log(32.0) - mu) / s)}, {1, 38.0, Phi((std::log(38.0) - mu) / s)},
        {2, 6.0, 0.1}, {2, 12.5, 0.75},
        {3, 2.6, 0.0}, {3, 2.9, (0.5 - a) / (b - a)}, {3, 3.2, (Phi(0.3 / 0.29) - a) / (b - a)}, {3, 3.5 + 1e-12, 1.0},
    };
    for (bool lhs : {false, true}) {
        Sampling sampling;
        sampling.samples = 20000;
        sampling.seed = 11;
        sampling.latinHypercube = lhs;
        const auto x = drawSamples({normal, lognormal, uniform, truncated}, sampling);
        ASSERT_EQ(x.size(), 20000u);
        for (const Check& c : checks) {
            // 4 standard errors of an empirical probability from 20000 samples at most 0.014
            EXPECT_NEAR(below(x, c.column, c.at), c.expected, 0.014) << "column " << c.column << " at " << c.at << " lhs " << lhs;
        }
        for (const auto& row : x) {
            ASSERT_GE(row[3], 2.6);
            ASSERT_LE(row[3], 3.5);
        }
    }
}

TEST(Sampling, LatinHypercubePutsOneSampleInEachStratumOfEachVariable) {
    RandomLaw u;
    u.law = Law::Uniform;
    u.low = 0.0;
    u.high = 1.0;
    Sampling s;
    s.samples = 50;
    s.latinHypercube = true;
    s.seed = 3;
    const auto x = drawSamples({u, u, u}, s);
    for (std::size_t v = 0; v < 3; ++v) {
        std::vector<int> count(50, 0);
        for (const auto& row : x) ++count[static_cast<int>(row[v] * 50)];
        EXPECT_EQ(*std::min_element(count.begin(), count.end()), 1) << v;
        EXPECT_EQ(*std::max_element(count.begin(), count.end()), 1) << v;
    }
}

TEST(Sampling, CorrelatedNormalsHaveTheGivenCorrelationAndTheSeedReproducesThem) {
    RandomLaw n;
    n.mean = 0.0;
    n.sd = 1.0;
    Sampling s;
    s.samples = 20000;
    s.seed = 5;
    s.correlation = {{1.0, 0.7, -0.3}, {0.7, 1.0, 0.0}, {-0.3, 0.0, 1.0}};
    const auto x = drawSamples({n, n, n}, s);
    auto corr = [&](std::size_t i, std::size_t j) {
        double sij = 0, sii = 0, sjj = 0;
        for (const auto& r : x) {
            sij += r[i] * r[j];
            sii += r[i] * r[i];
            sjj += r[j] * r[j];
        }
        return sij / std::sqrt(sii * sjj);
    };
    EXPECT_NEAR(corr(0, 1), 0.7, 0.02);
    EXPECT_NEAR(corr(0, 2), -0.3, 0.02);
    EXPECT_NEAR(corr(1, 2), 0.0, 0.02);
    EXPECT_EQ(drawSamples({n, n, n}, s), x);
    s.seed = 6;
    EXPECT_NE(drawSamples({n, n, n}, s), x);
    // a matrix that is no correlation of anything has no factor
    EXPECT_TRUE(choleskyFactor({{1.0, 0.9, 0.9}, {0.9, 1.0, -0.9}, {0.9, -0.9, 1.0}}).empty());
}

// P(X >= k | p) and P(X <= k | p) of the binomial law, summed term by term.
double atLeast(int k, int n, double p) {
    double sum = 0;
    for (int i = k; i <= n; ++i) sum += std::exp(std::lgamma(n + 1.0) - std::lgamma(i + 1.0) - std::lgamma(n - i + 1.0) +
                                                 i * std::log(p) + (n - i) * std::log1p(-p));
    return sum;
}
double atMost(int k, int n, double p) { return 1.0 - atLeast(k + 1, n, p); }

TEST(Sampling, ClopperPearsonBoundsSolveTheirBinomialEquations) {
    for (auto [k, n] : std::vector<std::pair<int, int>>{{1, 10}, {5, 10}, {13, 60}, {47, 200}, {199, 200}}) {
        const Interval i = clopperPearson(k, n, 0.95);
        EXPECT_NEAR(atLeast(k, n, i.low), 0.025, 1e-9) << k << "/" << n;
        EXPECT_NEAR(atMost(k, n, i.high), 0.025, 1e-9) << k << "/" << n;
    }
    // no event: [0, 1 - (alpha/2)^(1/n)]; every event: [(alpha/2)^(1/n), 1]
    EXPECT_EQ(clopperPearson(0, 10, 0.95).low, 0.0);
    EXPECT_NEAR(clopperPearson(0, 10, 0.95).high, 1.0 - std::pow(0.025, 0.1), 1e-12);
    EXPECT_NEAR(clopperPearson(10, 10, 0.95).low, std::pow(0.025, 0.1), 1e-12);
    EXPECT_EQ(clopperPearson(10, 10, 0.95).high, 1.0);
}

}  // namespace
}  // namespace ts::study
