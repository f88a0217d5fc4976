#pragma once
// The checks of a lift that an engineer signs: how much of its joint is
// open, how wide the crack at the joint is (from the model's own opening,
// and from the bar stress by EN 1992-1-1 7.3.4), and whether its bars reach
// the minimum reinforcement for restraint cracking (EN 1992-1-1 7.3.2).
// Lengths in metres and stresses in MPa, as the member file has them; the
// widths come out in mm and the steel areas in mm2.
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "model/store.hpp"
#include "results/options.hpp"
#include "results/step_view.hpp"

namespace ts::results {

// The code's constants for early-age restraint cracking.
constexpr double K1 = 0.8;   // ribbed bars
constexpr double K2 = 1.0;   // pure tension (the restraint)
constexpr double KT = 0.4;   // long-term: a restraint crack stays open
constexpr double KC = 1.0;   // pure tension
constexpr double YIELD_WITHOUT_BARS = 500.0;  // f_yk of the bars a lift without any would get [MPa]

// A share of a lift's joint area open at or beyond this is a crack through the lift.
constexpr double THROUGH_SHARE = 0.9;

// h_c,ef = min(2.5 (h - d), h / 2), with h - d = c + phi/2 the distance of the
// bars' centre from the face.
double effectiveHeight(double axisDistance, double thickness);
// s_r,max = 3.4 c + 0.425 k1 k2 phi / rho_p,eff
double crackSpacing(double cover, double diameter, double rho);
// eps_sm - eps_cm = max(sigma_s - k_t f_ct,eff (1 + alpha_e rho) / rho, 0.6 sigma_s) / E_s,
// alpha_e = E_s / E_cm; 0 for a bar stress that is not tensile.
double strainDifference(double sigmaS, double fct, double Ec, double Es, double rho);
// k of 7.3.2: 1.0 up to 0.3 m thick, 0.65 from 0.8 m, straight between.
double thicknessFactor(double thickness);

// What a lift is in the section, found once.
struct LiftSection {
    double area = 0.0;       // A_c: its section elements [m2]
    double thickness = 0.0;  // its smallest dimension [m]
    std::vector<std::pair<int, double>> springs;  // its joint springs (section nodes) and their share of its joint area
    std::vector<int> bars;   // its bars, 1-based
    double steelArea = 0.0;  // A_s: the sum of their areas [m2]
    double yield = YIELD_WITHOUT_BARS;  // the smallest yield stress of its bars
    double cover = std::numeric_limits<double>::quiet_NaN();     // c: the largest cover of its bars
    double diameter = std::numeric_limits<double>::quiet_NaN();  // phi: sum phi^2 / sum phi over its bars
    double axisDistance = std::numeric_limits<double>::quiet_NaN();  // h - d
    double effectiveArea = std::numeric_limits<double>::quiet_NaN();  // A_c,eff
    double rho = std::numeric_limits<double>::quiet_NaN();            // rho_p,eff
    double spacing = std::numeric_limits<double>::quiet_NaN();        // s_r,max [m]
};

// Every lift (1-based; entry 0 unused).  Covers are measured from each bar's
// centre to the nearest edge of the section's outline, less half its
// diameter, unless the options give one.
std::vector<LiftSection> liftSections(const ModelStore& S, const Lifts& L, const Options& o);

// Distance from a point to the nearest outline edge of the section mesh.
double distanceToOutline(const ModelStore& S, double x, double y);

// One lift in one step: a row of BASE.widths.csv.
struct WidthRow {
    int lift = 0;
    bool cracked = false;  // one of its springs is past its yield opening
    double share = 0.0;    // share of its joint area past the yield opening
    int openingNode = 0;
    double sigmaS = std::numeric_limits<double>::quiet_NaN();  // largest stress of its bars next to the joint
    double opening = 0.0;  // largest crack opening of its springs [m]
    double wModel = 0.0;   // 2 x opening [mm]
    double wk = std::numeric_limits<double>::quiet_NaN();       // [mm]
    double limit = 0.0;
    bool exceeds = false;
};
WidthRow widthRow(const LiftSection& L, int lift, const StepView& v, double limit);

void widthHeader(std::FILE* f);
void widthRowLine(std::FILE* f, const StepView& v, const LiftSection& L, const WidthRow& w);

}  // namespace ts::results
