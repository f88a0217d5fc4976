#pragma once
// Material laws of the bar family, each a pure function of (strain or slip,
// history) -> stress, testable without a model.  The history they read is
// kept by the callers (envelope tables of the bars, pair histories).

#include "model/pair_history.hpp"

namespace ts {

// Bilinear steel with elastic unloading between the two bounding lines
// (hardening modulus E/100).  epsLast, sigLast: state at the end of the last
// step; epsMin, epsMax: extreme strains of earlier steps.
double STLAW(double E, double fy, double eps, double epsLast, double sigLast, double epsMin,
             double epsMax);

// Bond-slip parameters of one bar element.
struct BondParams {
    double s1 = 0.0;      // slip at peak bond stress (SLIP1)
    double alpha = 0.0;   // exponent of the ascending branch (ALPB)
    double taumax = 0.0;  // peak bond stress (TAUMX)
    double r2 = 0.0;      // s2 / s1 (RSLP2)
    double r3 = 0.0;      // s3 / s1 (RSLP3)
};

// Initial bond modulus: secant of the envelope at s1/6.
double bondK0(const BondParams& p);
// The bond-slip envelope, mirrored for negative slip.
double BOENV(const BondParams& p, double s);
// Axial bond stress with unloading and reloading inside the reached range.
double BOLAW(const BondParams& p, double s, double sLast, double tLast, double sMin, double tMin,
             double sMax, double tMax);


// The joint spring's envelope in tension: k delta up to the yield opening
// R/k, then the two softening lines to zero; 0 for no opening, stiffness or
// strength.
double jointEnvelope(double delta, double k, double R, double PCD1, double PCD2);

// Tension-softening joint spring: stress for the relative displacement delta
// with stiffness k per unit area and strength R; updates the history.
double NPLAW(double delta, double k, double R, double PCD1, double PCD2, PairHistory& h);

// Secant stiffnesses for an iteration that re-forms the matrix within a step:
// the slope of the line from the origin to the current state of each law,
// never above its initial stiffness and never below SECANT_FLOOR times it
// (a joint spring that has opened fully still gets a small positive
// stiffness, so the matrix stays positive definite).
inline constexpr double SECANT_FLOOR = 1.0e-6;
// Joint spring at the opening delta with the stress sig: sigma / delta (k
// before it yields, k on closing past the least opening reached, the slope
// back to the origin in between); on the softening envelope itself (yielded,
// opening to the largest opening dMax or beyond) the floor: there the law
// falls, and its slope, clipped to the floor, lets a crack that runs open
// in as few passes as it takes (the secant would hold it back pass by pass).
double jointSecant(double delta, double sig, double k, int yielded, double dMax);
// Steel: E inside the elastic band (|sig| < fy), sigma / eps on the bounding
// lines, not below the hardening modulus E/100.
double barSecant(double E, double fy, double eps, double sig);
// Axial bond: K0B up to s1/6, tau / s beyond it.
double bondSecant(const BondParams& p, double s, double tau);

}  // namespace ts
