#pragma once
#include "model/file_set.hpp"
#include "model/store.hpp"

namespace ts {

// Stiffness per unit area of the two lateral components of every joint
// spring, whatever the units of the input: negligible in metres and MPa.
inline constexpr double JOINT_LATERAL_STIFFNESS = 1.0;

// Young's modulus a group takes in a step whose ETAB is 0: a lift not yet
// placed is nearly void.
inline constexpr double VOID_MODULUS = 0.001;

// Rebuilds the three-dimensional model of step S.ITS from the input items and
// the step's temperatures S.TPRE, S.TNOW: solid layers, moduli by group, bars
// and their hosts, joint pairs, the tied beam, restraints, temperature
// increments and the two loads.  Sets S.TIME to the step's end time and
// S.NSTEP; writes "ipnst=" to the console and, at step 1, the model echo.
// beforeSection, when given, is called once the step's moduli and
// temperature increments are set and before the section's resultants are
// formed from them (creep and shrinkage change both).
void STEPMD(ModelStore& S, FileSet& F, void (*beforeSection)(ModelStore&) = nullptr);

// The same model without a word to any file or the console, so that a
// second thread can build the next step's model in a store of its own;
// returns the bar count STEPMD prints after "ipnst=" (the bars counted in
// this step: those of a newly placed group are counted one step late).
int stepModel(ModelStore& S, void (*beforeSection)(ModelStore&) = nullptr);

// The model echo of step 1: summary and connectivity (".pra"), node and
// element tables (log, ".nod", ".ele"), steel and beam tables (log).
void writeMeshEcho(const ModelStore& S, FileSet& F);

}  // namespace ts
