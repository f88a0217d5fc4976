#pragma once
// Steel bar element: axial stiffness, strain with its thermal part, stress
// from the steel law and nodal forces.
#include "model/store.hpp"

namespace ts {

// Host box mapping: the host solid element e taken as a box along the axes;
// shape values N(1..8) at the point (x, y, z).
void hostShape(const ModelStore& S, int e, double x, double y, double z, Vec<double, 8>& N);
// Shape values of the host of bar a at the bar midpoint.
void HOSTSF(const ModelStore& S, int a, Vec<double, 8>& N);
// Axial stiffness of every bar whose ends are not tied.
void STMAT(ModelStore& S);
// The same with the secant modulus of each bar at its last strain and stress.
void STMATSecant(ModelStore& S);
// Strain, stress (kind 2 of the result tables) and nodal forces of every bar.
void STINTF(ModelStore& S, int ITER, int ITHERM);

// End of a step: the values of result kind `kind` of every bar element become
// the last state of its law, and its envelope grows to hold them.
void commitEnvelope(ModelStore& S, int kind);
// The bars' history at the end of a step (kind KIND_BAR).
void commitBarHistory(ModelStore& S);

}  // namespace ts
