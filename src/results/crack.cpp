#include "results/crack.hpp"

#include <cmath>
#include <limits>

#include <Eigen/Eigenvalues>

namespace ts::results {

namespace {
constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
}

double crackIndex(double strength, double stress) {
    if (!(stress > 0.0)) return NONE;
    return strength / stress;
}

double crackProbability(double index, double a, double b) {
    if (std::isnan(index)) return NONE;
    if (index <= 0.0) return 1.0;  // no strength left at a tensile stress
    return 1.0 - std::exp(-std::pow(index / a, -b));
}

SpringState springState(int yielded, double stress) {
    if (yielded == 0) return SpringState::Elastic;
    return stress == 0.0 ? SpringState::Open : SpringState::Softening;
}

const char* stateName(SpringState s) {
    switch (s) {
        case SpringState::Elastic: return "elastic";
        case SpringState::Softening: return "softening";
        case SpringState::Open: return "open";
    }
    return "";
}

double crackOpening(SpringState s, double delta, double stress, double k) {
    // an elastic spring has sigma = k delta: its opening is zero, not the
    // rounding of delta - sigma/k
    if (s == SpringState::Elastic || !(k > 0.0)) return 0.0;
    return delta - stress / k;
}

Principal largestPrincipal(const std::array<double, 6>& sig) {
    Eigen::Matrix3d m;
    m << sig[0], sig[3], sig[5],
         sig[3], sig[1], sig[4],
         sig[5], sig[4], sig[2];
    // closed-form solution of the 3 x 3 problem: a few hundred flops per point
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es;
    es.computeDirect(m);
    Principal p;
    p.value = es.eigenvalues()(2);  // ascending order
    const Eigen::Vector3d v = es.eigenvectors().col(2);
    p.direction = {v(0), v(1), v(2)};
    return p;
}

}  // namespace ts::results
