#include "linalg/dense_lu.hpp"

#include <cmath>
#include <utility>

namespace ts {

bool luFactorColumn(double* A, int LDA, int N, int j, int* IP, double EPS, double* DET) {
    auto a = [&](int i, int k) -> double& { return A[(k - 1) * static_cast<long>(LDA) + (i - 1)]; };
    // An interchange of step k touches rows k and IP(k) >= k, which no
    // earlier completion has touched, so all of them can go first.
    for (int k = 1; k < j; ++k) std::swap(a(k, j), a(IP[k - 1], j));
    for (int l = 1; l < j; ++l) {
        const double t = a(l, j);
        if (t == 0.0) continue;
        double* colL = &a(1, l);
        double* colJ = &a(1, j);
        for (int i = l + 1; i <= N; ++i) colJ[i - 1] += colL[i - 1] * t;
    }
    int p = j;
    double big = std::fabs(a(j, j));
    for (int i = j + 1; i <= N; ++i) {
        if (std::fabs(a(i, j)) > big) {  // the first of equal magnitudes stays
            big = std::fabs(a(i, j));
            p = i;
        }
    }
    if (!(big >= EPS)) return false;
    IP[j - 1] = p;
    if (p != j) {
        for (int k = 1; k <= j; ++k) std::swap(a(p, k), a(j, k));
        if (DET != nullptr) *DET = -*DET;
    }
    if (DET != nullptr) *DET *= a(j, j);
    const double piv = -a(j, j);
    for (int i = j + 1; i <= N; ++i) a(i, j) /= piv;
    return true;
}

void luSolve(const double* A, int LDA, int N, double* B, const int* IP) {
    auto a = [&](int i, int k) { return A[(k - 1) * static_cast<long>(LDA) + (i - 1)]; };
    for (int i = 1; i <= N; ++i) std::swap(B[i - 1], B[IP[i - 1] - 1]);
    for (int l = 1; l <= N; ++l) {
        const double t = B[l - 1];
        if (t == 0.0) continue;
        for (int i = l + 1; i <= N; ++i) B[i - 1] += a(i, l) * t;
    }
    for (int i = N; i >= 1; --i) {
        B[i - 1] /= a(i, i);
        const double t = B[i - 1];
        for (int k = 1; k < i; ++k) B[k - 1] -= a(k, i) * t;
    }
}

}  // namespace ts
