#pragma once
// The section mesh made from the member file's rectangles and bars.
#include <vector>

#include "heat/mesh.hpp"
#include "member/member.hpp"

namespace ts::member {

struct SectionMesh {
    heat::HeatMesh mesh;               // nodes row by row from the bottom; elements lift by lift
    std::vector<double> xLines, yLines;  // the grid lines
};

// Refuses overlapping parts and a section in pieces, settles the lift of
// every bar (and refuses one outside the concrete, on a part's edge or in a
// lift not yet placed), sorts the bars lift by lift, and meshes the section.
SectionMesh meshSection(Member& m);

}  // namespace ts::member
