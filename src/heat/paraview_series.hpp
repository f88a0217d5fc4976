#pragma once
// The temperature history as a ParaView series: one XML unstructured grid
// (.vtu) per time point and a collection (.pvd) that lists them with their
// days.  Every node of the heat mesh (refined elements and ground body
// included) with its temperature; every element with its lift and whether it
// is placed (0 before its placing: threshold on "placed" to see the section
// as it stood).
#include <string>
#include <utility>
#include <vector>

#include "heat/mesh.hpp"
#include "heat/transient.hpp"

namespace ts::heat {

// (path, content) of base.pvd and base_0001.vtu, ...; file names in the
// collection are relative to its folder.
std::vector<std::pair<std::string, std::string>> paraviewSeries(const std::string& base, const HeatMesh& mesh,
                                                                const HeatSchedule& when, const HeatHistory& h);

}  // namespace ts::heat
