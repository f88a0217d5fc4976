#pragma once
// ParaView time series: one VTK XML unstructured grid per step for the
// member (hexahedra and bars as lines) and one for the joint face, named by
// a ".pvd" collection with the step times in days.
//
// Axes of the pictures: X across the section, Y up the section, Z along the
// member axis (the model's own first axis), so that the section is seen as
// it is drawn.  Data arrays are binary: base64 of a UInt64 byte count
// followed by the little-endian values.
#include <string>
#include <vector>

#include "model/store.hpp"
#include "results/step_view.hpp"

namespace ts::results {

// Text of the member file of the step.
std::string memberGrid(const ModelStore& S, const StepView& v);
// Text of the joint-face file of the step.
std::string jointGrid(const ModelStore& S, const StepView& v);

// One entry of the collection.
struct SeriesEntry {
    double day = 0.0;
    std::string member;  // file names relative to the ".pvd"
    std::string joint;
};
std::string collection(const std::vector<SeriesEntry>& entries);

// Base64 of bytes (RFC 4648, with padding).
std::string base64(const unsigned char* bytes, std::size_t n);

}  // namespace ts::results
