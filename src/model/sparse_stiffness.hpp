#pragma once
// The global stiffness of a step in compressed columns, addressed by position
// (IPOS: free equations first, then restrained ones).  Only positions
// 1..NEQ are kept; an eliminated dof (position beyond NEQ) is never read.
//
// Its pattern, every entry that an element may add to, is built once for a
// step model from the dof lists of the elements (a pattern pass), and each
// assembly after it only adds values into that pattern (a value pass), as
// often as the values are wanted.  A value pass that meets an entry outside
// the pattern says so (missed()); the caller then builds the pattern anew.
// Memory: the pattern and the values, some 80 entries a column for a mesh of
// hexahedra, linear in the model.
#include <vector>

namespace ts {

class SparseStiffness {
public:
    // Positions the matrix was built for; 0 before any pattern.
    int order() const { return n_; }
    bool hasPattern() const { return patternReady_; }
    bool missed() const { return missed_; }

    // Pattern pass: forget the pattern, then record the position lists of
    // the elements (add(); values are ignored), then build the pattern.
    void startPattern(int n);
    void finishPattern();
    // Value pass: every value of the pattern set to zero.
    void startValues();
    // Value pass from the values of an earlier pass in this pattern (a part
    // of the matrix that does not change); false, and nothing done, when
    // base does not fit the pattern.
    bool startValuesFrom(const std::vector<double>& base);

    // Adds the element matrix K (n x n, column-major) at the positions pos
    // (1-based; those beyond order() are left out).  Positions are added
    // entry by entry, in the order of the element's rows, then columns.
    void add(const int* pos, int n, const double* K);
    // The same by a search for every entry (elements beyond 64 dofs).
    void addBySearch(const int* pos, int n, const double* K);

    // Compressed columns, 0-based rows, ascending within each column.
    const std::vector<int>& colStart() const { return colStart_; }
    const std::vector<int>& rowIndex() const { return rowIndex_; }
    const std::vector<double>& values() const { return values_; }

private:
    long find(int i, int j) const;  // index of entry (i, j), 1-based; -1 outside the pattern
    double* slot(int i, int j);     // nullptr outside the pattern

    int n_ = 0;
    bool recording_ = false;
    bool patternReady_ = false;
    bool missed_ = false;
    std::vector<int> colStart_, rowIndex_;
    std::vector<double> values_;
    std::vector<int> lists_, listStart_;  // recorded position lists of the pattern pass
};

}  // namespace ts
