#pragma once
// The bilinear 4-node element of the heat analysis: conduction and capacity
// matrices by the 2 x 2 Gauss rule, and the film of one straight edge.
// Corners counter-clockwise; local corner c = 0..3 is Quad::node[c].
#include <Eigen/Dense>

namespace ts::heat {

struct Corners {
    double x[4]{}, y[4]{};
};

// K_e = integral of k grad N grad N^T over the element [W/K per unit length].
Eigen::Matrix4d conductionMatrix(const Corners& c, double conductivity);
// C_e = integral of rho c N N^T, or its row sums on the diagonal when lumped [J/K].
Eigen::Matrix4d capacityMatrix(const Corners& c, double rhoC, bool lumped);
// Integral of N over the element: each corner's share of the area.
Eigen::Vector4d areaShares(const Corners& c);

// Film h on an edge of length L between two nodes: H = h L / 6 [2 1; 1 2];
// its load per unit surrounding temperature is h L / 2 at each node.
Eigen::Matrix2d filmMatrix(double length, double h);

}  // namespace ts::heat
