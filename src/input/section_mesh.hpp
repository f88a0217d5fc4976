#pragma once
// The records of a section mesh file (".cm"), read once for every program
// that needs the section: 2 title lines; NPT and NELC (2I5); NPT node lines
// (10X,2F10.3: XS, YS); NELC element lines (6I10: number, the 4 corners
// counter-clockwise from the lower left, group).
//
// Each program has rules of its own for these records.  The reader calls
// them while it reads, with the file on the line just read, so that a
// refusal names that line and comes before anything later is read: the
// counts before anything is sized by them, each element record before the
// next is read.
#include <array>
#include <functional>
#include <vector>

#include "io/records.hpp"

namespace ts::input {

struct SectionElement {
    int number = 0;                // as written in the record
    std::array<int, 4> corner{};   // node numbers, 1..NPT when valid
    int group = 0;                 // placement group (lift)
};

// Node n (1-based) is XS[n - 1], YS[n - 1]; element record k is element[k - 1].
// Node n stands on line 3 + n: after the 2 title lines and the counts;
// element record k after the npt node lines.
inline int sectionNodeLine(int n) { return 3 + n; }
inline int sectionElementLine(int npt, int k) { return sectionNodeLine(npt) + k; }
struct SectionMesh {
    std::vector<double> XS, YS;
    std::vector<SectionElement> element;
};

struct SectionMeshRules {
    // after the counts are read, before the nodes
    std::function<void(const io::InputFile& cm, int npt, int nelc)> counts;
    // after element record k (1-based) is read; mesh holds every node and
    // the records before k
    std::function<void(const io::InputFile& cm, const SectionMesh& mesh, int k, const SectionElement& e)> element;
};

// Reads the records from the file's current position (its first line).  A
// negative count reads no lines.  A bad field or an early end of the file
// ends the run naming the file, line and columns, and the block being read.
SectionMesh readSectionMeshRecords(io::InputFile& cm, const SectionMeshRules& rules);

}  // namespace ts::input
