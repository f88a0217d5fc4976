#include "creep/exponential.hpp"

#include <cmath>

namespace ts::creep {

void stepFactors(const Vec<double>& TAU, double dt, Vec<double>& BETA, Vec<double>& LAMBDA) {
    BETA.resize(TAU.size());
    LAMBDA.resize(TAU.size());
    for (int m = 1; m <= TAU.size(); ++m) {
        const double r = dt / TAU(m);
        BETA(m) = std::exp(-r);
        // (1 - exp(-r)) / r without cancellation for a short step
        LAMBDA(m) = r < 1e-8 ? 1.0 - 0.5 * r : -std::expm1(-r) / r;
    }
}

double incrementalModulus(double E0, const Vec<double>& a, const Vec<double>& LAMBDA) {
    double c = 1.0 / E0;
    for (int m = 1; m <= a.size(); ++m) c += (1.0 - LAMBDA(m)) * a(m);
    return 1.0 / c;
}

void unitCompliance(double nu, const double sigma[6], double eps[6]) {
    eps[0] = sigma[0] - nu * (sigma[1] + sigma[2]);
    eps[1] = sigma[1] - nu * (sigma[0] + sigma[2]);
    eps[2] = sigma[2] - nu * (sigma[0] + sigma[1]);
    for (int i = 3; i < 6; ++i) eps[i] = 2.0 * (1.0 + nu) * sigma[i];
}

}  // namespace ts::creep
