#pragma once
// The texts of the classic file set written for a member.
#include <string>
#include <utility>
#include <vector>

#include "heat/mesh.hpp"
#include "member/member.hpp"
#include "member/schedule.hpp"

namespace ts::member {

std::string sectionFileText(const Member& m, const heat::HeatMesh& mesh);  // .cm
std::string barFileText(const Member& m);                                  // .bar
std::string extrusionFileText(const Member& m);                            // .par
// .cpi with zeros in its temperature blocks and its
// tables: the heat analysis fills both
std::string parameterFileText(const Member& m, const heat::HeatMesh& mesh, const Schedule& s,
                              const std::vector<std::pair<double, double>>& factors);

}  // namespace ts::member
