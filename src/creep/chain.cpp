#include "creep/chain.hpp"

#include <cmath>
#include <vector>

#include <Eigen/Dense>

#include "creep/model_code.hpp"

namespace ts::creep {

namespace {

constexpr double FIRST_DECADE = -3.0, LAST_DECADE = 4.0;       // retardation times 10^-3 .. 10^4
constexpr double FIRST_SAMPLE = -3.5, LAST_SAMPLE = 4.0;       // durations of the fit
constexpr int SAMPLES_PER_DECADE = 4;
constexpr int UNITS_PER_DECADE = 2;

double unitShape(double d, double tau) { return 1.0 - std::exp(-d / tau); }

bool singleKelvin(const CreepState& C, double& tau) {
    tau = 0.0;
    for (int g = 1; g <= C.LIFTC.size(); ++g) {
        const LiftCreep& c = C.LIFTC(g);
        if (c.model == LiftCreep::Model::None) continue;
        if (c.model != LiftCreep::Model::Kelvin || (tau != 0.0 && c.unitTime != tau)) return false;
        tau = c.unitTime;
    }
    return tau > 0.0;
}

Eigen::MatrixXd design(const CreepState& C, const std::vector<int>& units) {
    Eigen::MatrixXd A(C.XI.size(), static_cast<Eigen::Index>(units.size()));
    for (int i = 1; i <= C.XI.size(); ++i)
        for (std::size_t k = 0; k < units.size(); ++k) A(i - 1, static_cast<Eigen::Index>(k)) = unitShape(C.XI(i), C.TAU(units[k]));
    return A;
}

}  // namespace

void setUpChain(CreepState& C) {
    double tau = 0.0;
    const int nxi = static_cast<int>(std::lround((LAST_SAMPLE - FIRST_SAMPLE) * SAMPLES_PER_DECADE)) + 1;
    C.XI.resize(nxi);
    for (int i = 1; i <= nxi; ++i) C.XI(i) = std::pow(10.0, FIRST_SAMPLE + (i - 1) / double(SAMPLES_PER_DECADE));
    if (singleKelvin(C, tau)) {
        C.NU = 1;
        C.TAU.resize(1);
        C.TAU(1) = tau;
    } else {
        C.NU = static_cast<int>(std::lround((LAST_DECADE - FIRST_DECADE) * UNITS_PER_DECADE)) + 1;
        C.TAU.resize(C.NU);
        for (int m = 1; m <= C.NU; ++m) C.TAU(m) = std::pow(10.0, FIRST_DECADE + (m - 1) / double(UNITS_PER_DECADE));
    }
    std::vector<int> all;
    for (int m = 1; m <= C.NU; ++m) all.push_back(m);
    const Eigen::MatrixXd A = design(C, all);
    const Eigen::MatrixXd P = (A.transpose() * A).ldlt().solve(A.transpose());
    C.FIT.resize(C.NU, nxi);
    for (int m = 1; m <= C.NU; ++m)
        for (int i = 1; i <= nxi; ++i) C.FIT(m, i) = P(m - 1, i - 1);
}

void fitChain(const CreepState& C, const LiftCreep& c, double t, Vec<double>& a) {
    if (a.size() != C.NU) a.resize(C.NU);
    a.clear(C.NU);
    if (c.model == LiftCreep::Model::None) return;
    if (C.NU == 1 && c.model == LiftCreep::Model::Kelvin && c.unitTime == C.TAU(1)) {
        a(1) = 1.0 / c.unitModulus;
        return;
    }
    const int nxi = C.XI.size();
    // the samples on the stack: a fit allocates nothing on its usual path
    double y[64];
    creepCompliances(c, t, C.XI.data(), nxi, y);
    bool negative = false;
    for (int m = 1; m <= C.NU; ++m) {
        double s = 0.0;
        for (int i = 1; i <= nxi; ++i) s += C.FIT(m, i) * y[i - 1];
        a(m) = s;
        negative = negative || s < 0.0;
    }
    if (!negative) return;
    // Drop the units with negative compliance and fit the rest again, until
    // none is negative.
    std::vector<int> units;
    for (int m = 1; m <= C.NU; ++m)
        if (a(m) >= 0.0) units.push_back(m);
    Eigen::VectorXd Y(nxi);
    for (int i = 0; i < nxi; ++i) Y(i) = y[i];
    while (!units.empty()) {
        const Eigen::MatrixXd A = design(C, units);
        const Eigen::VectorXd x = (A.transpose() * A).ldlt().solve(A.transpose() * Y);
        std::vector<int> kept;
        for (std::size_t k = 0; k < units.size(); ++k)
            if (x(static_cast<Eigen::Index>(k)) >= 0.0) kept.push_back(units[k]);
        if (kept.size() == units.size()) {
            a.clear(C.NU);
            for (std::size_t k = 0; k < units.size(); ++k) a(units[k]) = x(static_cast<Eigen::Index>(k));
            return;
        }
        units = kept;
    }
    a.clear(C.NU);
}

double chainCompliance(const CreepState& C, const Vec<double>& a, double d) {
    double s = 0.0;
    for (int m = 1; m <= C.NU; ++m) s += a(m) * unitShape(d, C.TAU(m));
    return s;
}

}  // namespace ts::creep
