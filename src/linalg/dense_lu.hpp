#pragma once
// The one dense LU factorisation with partial pivoting of the program: the
// equation solver LEQLUD, the inverse MINVLU and the determinant DETGE all
// factorise with it, with one pivot threshold and one status for invalid
// arguments.
//
// Layout: column-major A with leading dimension LDA, indices from 1 in the
// comments.  After column j is factorised, its part above the diagonal holds
// U, the diagonal the pivot, and the part below it the negated multipliers
// (which is why the updates add); IP[j-1] is the row swapped with row j.
namespace ts {

// Pivot threshold of every dense factorisation: a pivot below it is zero.
inline constexpr double PIVOT_EPS = 1.0E-16;
// Status of a call with invalid arguments.
inline constexpr int STATUS_BAD_ARGUMENTS = 30000;

// Left-looking factorisation of column j: the interchanges of the earlier
// columns, the elimination with their multipliers, then the pivot of the
// column (the first of equal magnitudes), its interchange and the new
// multipliers.  DET, when given, is multiplied by the pivot and changes sign
// with an interchange.  Returns false, leaving the column half done, when
// the largest candidate is below EPS (or not a number).
bool luFactorColumn(double* A, int LDA, int N, int j, int* IP, double EPS, double* DET);

// B (N values) replaced by the solution with the factors of all N columns.
void luSolve(const double* A, int LDA, int N, double* B, const int* IP);

}  // namespace ts
