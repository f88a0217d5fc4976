#pragma once
// The mesh of the heat analysis: the section's nodes and 4-node elements as
// read from the section mesh file, optionally subdivided, optionally with a
// body of ground under it.  Nodes 1..sectionNodes are the file's own nodes in
// their order, so that their temperatures go back to the parameter file.
#include <array>
#include <string>

#include "heat/indexed.hpp"

namespace ts::heat {

inline constexpr int GROUND_LIFT = 0;  // lift number of the ground body's elements

struct Quad {
    std::array<int, 4> node{};  // counter-clockwise from the lower left corner
    int lift = 0;               // placement group; GROUND_LIFT for the ground
};

struct HeatMesh {
    List<double> x, y;   // node coordinates
    List<Quad> element;
    int sectionNodes = 0;     // nodes of the section mesh file
    int nodes() const { return x.size(); }
};

// Reads a section mesh file through the input stage's reader of its records
// (input/section_mesh.hpp), with the heat analysis's rules.
// NPT must be the node count of the parameter file (named by `from`); a
// corner outside 1..NPT, a group outside 1..groups or an element that is not
// counter-clockwise ends the run naming the file and line.
HeatMesh readSectionMesh(const std::string& path, int NPT, int groups, const std::string& from);

// Splits every element into n x n elements by its bilinear map; nodes on an
// edge shared by two elements are shared.  The file's nodes keep their numbers.
void refineMesh(HeatMesh& mesh, int n);

// A rectangular body of ground under the lowest row of the section: it
// reaches `beyond` past the section on either side and `depth` down, with
// element sizes growing away from the section.  Shares the section's nodes on
// its bottom line.  Returns the numbers of the nodes on its lower boundary.
struct GroundBody {
    double depth = 0.0;
    double beyond = 0.0;
    int rows = 10;       // element rows down to the depth
    int columns = 6;     // element columns on either side beyond the section
};
List<int> addGroundBody(HeatMesh& mesh, const GroundBody& body);

}  // namespace ts::heat
