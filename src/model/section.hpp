#pragma once
// Quantities computed on the cross-section alone, from the first node layer
// of the model (whose CY, CZ and DTEMP equal the section's values).
#include <vector>

#include "io/records.hpp"
#include "model/store.hpp"

namespace ts {

// Section element k at Gauss point p (1..4): shape values N(1..4) and the
// Jacobian determinant d (width * height / 4 for a rectangle).
void QSHAPE(const ModelStore& S, int p, int k, Vec<double, 4>& N, double& d);

// Axial stiffness EAS, stiffness-weighted centroid YCS, free thermal strain
// EPS0, bending stiffness EIS about the centroid and curvature CRV0.
void SECPRP(ModelStore& S);

// Section element of each bar (strictly inside) and the bar's temperature
// increment BDT by bilinear interpolation; writes the "NSS,IELS= " record.
void BARTMP(ModelStore& S, io::OutputFile& log);
// Its two halves: the record alone, and the search and the increments
// alone (the step model built on a second thread writes nothing).
void writeBarSearchRecord(const ModelStore& S, io::OutputFile& log);
void barTemperatures(ModelStore& S);

// First and last section element of group g; an empty group (no element)
// gives an empty range.
inline int groupFirst(const ModelStore& S, int g) { return S.IGFST(g) < 1 ? 1 : S.IGFST(g); }
inline int groupLast(const ModelStore& S, int g) { return S.IGLST(g); }

// The lift whose joint strength each section node takes (1..NPT): a corner
// shared by several lifts takes the lowest one's, as the step model sets
// it; 0 for a node of no element.
std::vector<int> nodeLifts(const ModelStore& S);

}  // namespace ts
