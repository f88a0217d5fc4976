#include "heat/quad_element.hpp"

#include <cmath>

namespace ts::heat {

namespace {

// Natural coordinates of the corners, counter-clockwise from (-1, -1).
constexpr double R[4] = {-1.0, 1.0, 1.0, -1.0};
constexpr double S[4] = {-1.0, -1.0, 1.0, 1.0};

struct PointValues {
    Eigen::Vector4d N;        // shape functions
    Eigen::Matrix<double, 2, 4> dN;  // their x and y derivatives
    double weight = 0.0;      // Gauss weight times Jacobian determinant
};

// Shape functions, their global derivatives and the weight at (r, s).
PointValues atPoint(const Corners& c, double r, double s) {
    PointValues p;
    Eigen::Matrix<double, 2, 4> dNrs;
    for (int i = 0; i < 4; ++i) {
        p.N(i) = 0.25 * (1 + R[i] * r) * (1 + S[i] * s);
        dNrs(0, i) = 0.25 * R[i] * (1 + S[i] * s);
        dNrs(1, i) = 0.25 * S[i] * (1 + R[i] * r);
    }
    Eigen::Matrix2d J = Eigen::Matrix2d::Zero();  // d(x, y) / d(r, s)
    for (int i = 0; i < 4; ++i) {
        J(0, 0) += dNrs(0, i) * c.x[i];
        J(0, 1) += dNrs(0, i) * c.y[i];
        J(1, 0) += dNrs(1, i) * c.x[i];
        J(1, 1) += dNrs(1, i) * c.y[i];
    }
    p.dN = J.inverse() * dNrs;
    p.weight = J.determinant();  // Gauss weights of the 2-point rule are 1
    return p;
}

template <class Integrand>
Eigen::Matrix4d integrate(const Corners& c, Integrand f) {
    const double g = 1.0 / std::sqrt(3.0);
    Eigen::Matrix4d m = Eigen::Matrix4d::Zero();
    for (double r : {-g, g}) {
        for (double s : {-g, g}) m += f(atPoint(c, r, s));
    }
    return m;
}

}  // namespace

Eigen::Matrix4d conductionMatrix(const Corners& c, double conductivity) {
    return integrate(c, [&](const PointValues& p) -> Eigen::Matrix4d {
        return conductivity * p.weight * p.dN.transpose() * p.dN;
    });
}

Eigen::Matrix4d capacityMatrix(const Corners& c, double rhoC, bool lumped) {
    Eigen::Matrix4d m = integrate(c, [&](const PointValues& p) -> Eigen::Matrix4d {
        return rhoC * p.weight * p.N * p.N.transpose();
    });
    if (!lumped) return m;
    return m.rowwise().sum().asDiagonal();
}

Eigen::Vector4d areaShares(const Corners& c) { return capacityMatrix(c, 1.0, false).rowwise().sum(); }

Eigen::Matrix2d filmMatrix(double length, double h) {
    Eigen::Matrix2d m;
    m << 2.0, 1.0, 1.0, 2.0;
    return h * length / 6.0 * m;
}

}  // namespace ts::heat
