#pragma once
// Bond between a bar and its host solid: the transfer matrix of the host and
// bar displacements, the bond stiffness and the bond forces.
#include "model/arrays.hpp"
#include "model/store.hpp"

namespace ts {

// Two-point abscissa of the bond stiffness (as written: it differs from the
// force abscissa in the eighth figure).
inline constexpr double BOND_GAUSS_K = 0.5773502588272095;
// Two-point abscissa of the bond forces.
inline constexpr double BOND_GAUSS_F = 0.577350269;
// Pi as used by the bond weight.
inline constexpr double BOND_PI = 3.141592653;
// Modulus of the two transverse bond components.
inline constexpr double BOND_TRANSVERSE = 100.0;

// Scratch of one bar's bond (no allocation per bar).
struct BondWork {
    Mat<double, 12, 30> BTR;  // host displacement at bar nodes A, B; bar node A, B displacements
    Mat<double, 12, 30> CB;   // RTR * BTR: local slip components
    Mat<double, 3, 30> P;     // slip (solid minus bar) at one bond point
    Mat<double, 30, 30> KB;   // bond stiffness of one bar
    Vec<double, 30> Ue;       // element displacements
    Vec<double, 30> FB;       // bond forces
    Vec<int, 30> LM;          // dof list: host nodes 1..8, bar node A, bar node B
    double L = 0.0;           // bar length
    double cx = 0.0, cy = 0.0, cz = 0.0;  // direction cosines A -> B
    double W = 0.0;           // weight sqrt(pi * area) * L
};

// III = IHOST(a); when III != 0 fills W.BTR for bar a from the host box mapping.
void BOTRN(const ModelStore& S, int a, BondWork& W, int& III);
// Bar geometry, RTR * BTR and the weight (BTR already filled).
void bondKinematics(const ModelStore& S, int a, BondWork& W);
// Slip matrix P at the bar coordinate xi (-1..1).
void bondPointMatrix(double xi, BondWork& W);
// KB = sum over the two points of W * P^T diag(K0B, 100, 100) P.
void bondStiffness(const ModelStore& S, int a, BondWork& W);
// The same with the axial moduli k1, k2 at the two points.
void bondStiffness(BondWork& W, double k1, double k2);
// Dof list of bar a (host nodes 1..8, bar node A, bar node B; 3 each).
void bondDofList(const ModelStore& S, int a, Vec<int, 30>& LM);

// Bond stiffness of every bar whose host is an ordinary (untied) solid.
void BOmat(ModelStore& S);
// The same with the secant axial bond modulus at each point (its last slip
// and bond stress, kinds 3 and 6).
void BOmatSecant(ModelStore& S);
// Bond slips, stresses and forces of every bar, into FIDOF and kinds 3..8.
void BOINTF(ModelStore& S);
// The bond history at the end of a step (kinds 3..8).
void commitBondHistory(ModelStore& S);

}  // namespace ts
