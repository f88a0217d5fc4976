#include "model/sparse_stiffness.hpp"

#include <algorithm>

namespace ts {

void SparseStiffness::startPattern(int n) {
    n_ = n;
    recording_ = true;
    patternReady_ = false;
    missed_ = false;
    colStart_.clear();
    rowIndex_.clear();
    values_.clear();
    lists_.clear();
    listStart_.assign(1, 0);
}

void SparseStiffness::addBySearch(const int* pos, int n, const double* K) {
    for (int a = 0; a < n; ++a) {
        const int i = pos[a];
        if (i < 1 || i > n_) continue;
        for (int b = 0; b < n; ++b) {
            const int j = pos[b];
            if (j < 1 || j > n_) continue;
            double* v = slot(i, j);
            if (v == nullptr) {
                missed_ = true;
                continue;
            }
            *v += K[static_cast<std::size_t>(b) * static_cast<std::size_t>(n) + static_cast<std::size_t>(a)];
        }
    }
}

void SparseStiffness::add(const int* pos, int n, const double* K) {
    if (recording_) {
        for (int a = 0; a < n; ++a)
            if (pos[a] >= 1 && pos[a] <= n_) lists_.push_back(pos[a]);
        listStart_.push_back(static_cast<int>(lists_.size()));
        return;
    }
    // Where each entry goes: the element's rows in ascending order, merged
    // with the rows of each of its columns (one walk down the column instead
    // of a search per entry).  The additions then run in the element's own
    // order, so that an entry that two of its dofs share receives them as
    // before.
    constexpr int MAXN = 64;  // the largest element matrix is 30 x 30
    if (n > MAXN) {
        addBySearch(pos, n, K);
        return;
    }
    int order[MAXN];
    int m = 0;
    for (int a = 0; a < n; ++a)
        if (pos[a] >= 1 && pos[a] <= n_) order[m++] = a;
    std::sort(order, order + m, [pos](int x, int y) { return pos[x] < pos[y]; });
    long at[MAXN * MAXN];  // at[b * n + a]: index of entry (pos[a], pos[b]); -1 outside the pattern
    for (int b = 0; b < n; ++b) {
        const int j = pos[b];
        if (j < 1 || j > n_) continue;
        int p = colStart_[static_cast<std::size_t>(j) - 1];
        const int last = colStart_[static_cast<std::size_t>(j)];
        for (int r = 0; r < m; ++r) {
            const int a = order[r];
            const int row = pos[a] - 1;
            while (p < last && rowIndex_[static_cast<std::size_t>(p)] < row) ++p;
            at[b * n + a] = (p < last && rowIndex_[static_cast<std::size_t>(p)] == row) ? p : -1;
        }
    }
    for (int a = 0; a < n; ++a) {
        const int i = pos[a];
        if (i < 1 || i > n_) continue;
        for (int b = 0; b < n; ++b) {
            const int j = pos[b];
            if (j < 1 || j > n_) continue;
            const long k = at[b * n + a];
            if (k < 0) {
                missed_ = true;
                continue;
            }
            values_[static_cast<std::size_t>(k)] += K[static_cast<std::size_t>(b) * static_cast<std::size_t>(n) + static_cast<std::size_t>(a)];
        }
    }
}

void SparseStiffness::finishPattern() {
    // Lists holding each position, then the rows of each column as the union
    // of the positions of those lists.
    const int nLists = static_cast<int>(listStart_.size()) - 1;
    std::vector<int> count(static_cast<std::size_t>(n_) + 2, 0);
    for (int p : lists_) ++count[static_cast<std::size_t>(p) + 1];
    for (int p = 1; p <= n_ + 1; ++p) count[static_cast<std::size_t>(p)] += count[static_cast<std::size_t>(p) - 1];
    std::vector<int> holder(lists_.size());
    std::vector<int> fillAt(count.begin(), count.end() - 1);
    for (int l = 0; l < nLists; ++l)
        for (int k = listStart_[static_cast<std::size_t>(l)]; k < listStart_[static_cast<std::size_t>(l) + 1]; ++k)
            holder[static_cast<std::size_t>(fillAt[static_cast<std::size_t>(lists_[static_cast<std::size_t>(k)])]++)] = l;

    colStart_.assign(1, 0);
    std::vector<int> rows;
    for (int j = 1; j <= n_; ++j) {
        rows.clear();
        for (int h = count[static_cast<std::size_t>(j)]; h < count[static_cast<std::size_t>(j) + 1]; ++h) {
            const int l = holder[static_cast<std::size_t>(h)];
            for (int k = listStart_[static_cast<std::size_t>(l)]; k < listStart_[static_cast<std::size_t>(l) + 1]; ++k)
                rows.push_back(lists_[static_cast<std::size_t>(k)] - 1);
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        rowIndex_.insert(rowIndex_.end(), rows.begin(), rows.end());
        colStart_.push_back(static_cast<int>(rowIndex_.size()));
    }
    values_.assign(rowIndex_.size(), 0.0);
    lists_.clear();
    lists_.shrink_to_fit();
    listStart_.clear();
    listStart_.shrink_to_fit();
    recording_ = false;
    patternReady_ = true;
}

void SparseStiffness::startValues() {
    std::fill(values_.begin(), values_.end(), 0.0);
    missed_ = false;
}

bool SparseStiffness::startValuesFrom(const std::vector<double>& base) {
    if (!patternReady_ || base.size() != values_.size()) return false;
    std::copy(base.begin(), base.end(), values_.begin());
    missed_ = false;
    return true;
}

long SparseStiffness::find(int i, int j) const {
    const auto first = rowIndex_.begin() + colStart_[static_cast<std::size_t>(j) - 1];
    const auto last = rowIndex_.begin() + colStart_[static_cast<std::size_t>(j)];
    const auto p = std::lower_bound(first, last, i - 1);
    if (p == last || *p != i - 1) return -1;
    return static_cast<long>(p - rowIndex_.begin());
}

double* SparseStiffness::slot(int i, int j) {
    const long k = find(i, j);
    return k < 0 ? nullptr : &values_[static_cast<std::size_t>(k)];
}

}  // namespace ts
