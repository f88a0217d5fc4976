#pragma once
// What the store keeps of the concrete's creep and autogenous shrinkage: the
// law of each lift, the retardation times of the chain and its fit, and per
// solid element and integration point the hidden strains of the chain, the
// free strain increment of the step and the accumulated creep and shrinkage
// strains.  Empty (on() false) unless a run asks for creep or shrinkage.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/arrays.hpp"

namespace ts {

// The creep law of one lift.
struct LiftCreep {
    enum class Model { None, ModelCode, Kelvin };
    Model model = Model::None;
    double fcm = 0.0;       // mean compressive strength at 28 days [MPa]
    double e28 = 0.0;       // modulus the creep coefficient is divided by [MPa]
    int cementAlpha = 0;    // loading-age correction of the cement class: S -1, N 0, R +1
    bool drying = false;    // drying creep counts
    double humidity = 100.0;  // relative humidity of the air [%]
    double notionalSize = 0.0;  // 2 A / u [mm]
    double unitModulus = 0.0, unitTime = 0.0;  // Kelvin: one unit of constant modulus [MPa] and time [days]
    double initialAge = 0.0;  // age at the lift's placing time point [days] (existing concrete)
};

// The autogenous shrinkage of one lift.
struct LiftShrinkage {
    bool on = false;
    double fcm = 0.0;        // mean compressive strength at 28 days [MPa]
    double alphaAs = 700.0;  // coefficient of the cement class [-]
    double initialAge = 0.0;
};

struct CreepState {
    bool creep = false, shrinkage = false;
    std::string source;     // the file the laws were read from, for messages
    Vec<LiftCreep> LIFTC;   // by lift
    Vec<LiftShrinkage> LIFTS;

    // the chain: retardation times, durations of the fit and its operator
    int NU = 0;                 // units
    Vec<double> TAU;            // retardation times [days]
    Vec<double> XI;             // load durations the fit samples [days]
    Mat<double> FIT;            // (NU, NXI): unit compliances = FIT * creep compliances at XI
    Mat<double> SHAPE;          // (NU, NXI): the units' creep shapes 1 - exp(-XI/TAU) at the durations
    Mat<double> GRAM;           // (NU, NU): SHAPE SHAPE^T, the normal matrix of the fit
    // Cholesky factors of GRAM restricted to a set of units (bit m - 1 of the
    // key for unit m), kept as the refits without negative units meet them:
    // every element's refit meets the same few sets, step after step
    struct GramFactor {
        int dependent = -1;       // first unit of the set whose pivot is not positive, or -1
        std::vector<double> L;    // the lower factor, n x n by columns
    };
    std::unordered_map<std::uint32_t, GramFactor> GRAMF;

    // per solid element
    Vec<int> LIFT;              // lift (group) of the element, which never changes
    Vec<double> AGE;            // temperature-adjusted age at the end of the last step [days]; < 0 not placed
    Vec<double> AGEP;           // the same at the end of the step being solved
    Vec<double> EINC;           // incremental modulus of the step [MPa]
    Mat<double> INVE;           // (NU, element): unit compliances 1/E_mu of the step [1/MPa]
    Vec<double> BETA, LAMBDA;   // exp(-dt/tau) and tau/dt (1 - exp(-dt/tau)) of the step, by unit
    Vec<double> ESH;            // accumulated autogenous shrinkage (a normal strain) [-]
    Vec<double> DESH;           // its increment in the step

    // per integration point p = 8 (e - 1) + g
    Arr3<double> GAM;           // (6, NU, p) hidden strains of the chain
    Mat<double> DFREE;          // (6, p) free strain of the step beside the thermal one: creep and shrinkage
    Mat<double> ECR;            // (6, p) accumulated creep strain
    Mat<double> SIG0;           // (6, p) stress at the start of the step

    // the nodal forces of the step's free strains, by equation: added to the
    // first pass's loads so that it takes them at once, and taken out of the
    // external forces again (they are no load from outside)
    Vec<double> FFREE;

    // per section element, for the section's resultants
    Vec<double> EMK;            // mean incremental modulus [MPa]
    Vec<double> EFK;            // mean axial free strain of the step beside the thermal one

    double seconds = 0.0;       // wall time spent in the creep stages so far (read by the benchmark)

    bool on() const { return creep || shrinkage; }
};

}  // namespace ts
