#pragma once
// Arrays indexed from 1, so that code reads like the formulas: A(i) and
// M(i, j) with no "- 1" scattered through the arithmetic.  Matrices are
// column-major (M(i, j) and M(i + 1, j) are neighbours), which is the order
// the column-oriented factorisation walks.
//
// An index out of range (checked unless NDEBUG) is a fault of the program: it
// ends the run as an internal error that names the index, the extent of the
// array and the line of the code that used it, with every file flushed.
//
// Vec<T, N>, Mat<T, R, C>, Arr3<T, A, B, C>: small arrays of a size fixed at
// compile time (element matrices, dof lists).  Vec<T>, Mat<T>, Arr3<T> (the
// size left out): arrays of the model store, sized at run time from the
// input's counts with resize(); they read and write exactly like the fixed
// ones, and every index is checked against the size they were given.
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace ts {

// The report of an index out of range; j and k are 0 for fewer indices.
[[noreturn]] void indexFault(const char* file, int line, const char* function, int i, int j, int k,
                             int extentI, int extentJ, int extentK);

#ifdef NDEBUG
#define TS_INDEX_CHECK(ok, i, j, k, A, B, C) ((void)0)
#else
#define TS_INDEX_CHECK(ok, i, j, k, A, B, C) \
    ((ok) ? (void)0 : indexFault(file, line, function, i, j, k, A, B, C))
#endif
// The caller's place, filled in by the compiler at every use.
#define TS_CALLER                                                                     \
    [[maybe_unused]] const char* file = __builtin_FILE(), [[maybe_unused]] int line = __builtin_LINE(), \
    [[maybe_unused]] const char* function = __builtin_FUNCTION()

// Size argument of an array sized at run time.
inline constexpr int RUN_TIME = -1;

template <typename T, int N = RUN_TIME>
class Vec {
public:
    constexpr T& operator()(int i, TS_CALLER) {
        TS_INDEX_CHECK(i >= 1 && i <= N, i, 0, 0, N, 0, 0);
        return v_[static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator()(int i, TS_CALLER) const {
        TS_INDEX_CHECK(i >= 1 && i <= N, i, 0, 0, N, 0, 0);
        return v_[static_cast<std::size_t>(i - 1)];
    }
    static constexpr int size() { return N; }
    constexpr void fill(const T& x) { v_.fill(x); }
    // Clear entries 1..n only (n may be 0).
    constexpr void clear(int n) {
        for (int i = 1; i <= n; ++i) (*this)(i) = T{};
    }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }

private:
    std::array<T, static_cast<std::size_t>(N)> v_{};
};

template <typename T, int R = RUN_TIME, int C = RUN_TIME>
class Mat {
public:
    constexpr T& operator()(int i, int j, TS_CALLER) {
        TS_INDEX_CHECK(i >= 1 && i <= R && j >= 1 && j <= C, i, j, 0, R, C, 0);
        return m_[static_cast<std::size_t>(j - 1) * R + static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator()(int i, int j, TS_CALLER) const {
        TS_INDEX_CHECK(i >= 1 && i <= R && j >= 1 && j <= C, i, j, 0, R, C, 0);
        return m_[static_cast<std::size_t>(j - 1) * R + static_cast<std::size_t>(i - 1)];
    }
    static constexpr int rows() { return R; }
    static constexpr int cols() { return C; }
    constexpr void fill(const T& x) { m_.fill(x); }
    T* data() { return m_.data(); }
    const T* data() const { return m_.data(); }

private:
    std::array<T, static_cast<std::size_t>(R) * C> m_{};
};

// Three-index array (i, j, k), first index fastest.
template <typename T, int A = RUN_TIME, int B = RUN_TIME, int C = RUN_TIME>
class Arr3 {
public:
    constexpr T& operator()(int i, int j, int k, TS_CALLER) {
        TS_INDEX_CHECK(i >= 1 && i <= A && j >= 1 && j <= B && k >= 1 && k <= C, i, j, k, A, B, C);
        return a_[((static_cast<std::size_t>(k - 1) * B) + static_cast<std::size_t>(j - 1)) * A +
                  static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator()(int i, int j, int k, TS_CALLER) const {
        TS_INDEX_CHECK(i >= 1 && i <= A && j >= 1 && j <= B && k >= 1 && k <= C, i, j, k, A, B, C);
        return a_[((static_cast<std::size_t>(k - 1) * B) + static_cast<std::size_t>(j - 1)) * A +
                  static_cast<std::size_t>(i - 1)];
    }

private:
    std::array<T, static_cast<std::size_t>(A) * B * C> a_{};
};

// ---------------------------------------------------------- sized at run time

template <typename T>
class Vec<T, RUN_TIME> {
public:
    T& operator()(int i, TS_CALLER) {
        TS_INDEX_CHECK(i >= 1 && i <= n_, i, 0, 0, n_, 0, 0);
        return v_[static_cast<std::size_t>(i - 1)];
    }
    const T& operator()(int i, TS_CALLER) const {
        TS_INDEX_CHECK(i >= 1 && i <= n_, i, 0, 0, n_, 0, 0);
        return v_[static_cast<std::size_t>(i - 1)];
    }
    int size() const { return n_; }
    // n entries, all T{}; what was there before is gone.
    void resize(int n) {
        n_ = n < 0 ? 0 : n;
        v_.assign(static_cast<std::size_t>(n_), T{});
    }
    void fill(const T& x) { std::fill(v_.begin(), v_.end(), x); }
    // Clear entries 1..n only (n may be 0).
    void clear(int n) {
        for (int i = 1; i <= n; ++i) (*this)(i) = T{};
    }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }

private:
    std::vector<T> v_;
    int n_ = 0;
};

template <typename T>
class Mat<T, RUN_TIME, RUN_TIME> {
public:
    T& operator()(int i, int j, TS_CALLER) {
        TS_INDEX_CHECK(i >= 1 && i <= r_ && j >= 1 && j <= c_, i, j, 0, r_, c_, 0);
        return m_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(r_) +
                  static_cast<std::size_t>(i - 1)];
    }
    const T& operator()(int i, int j, TS_CALLER) const {
        TS_INDEX_CHECK(i >= 1 && i <= r_ && j >= 1 && j <= c_, i, j, 0, r_, c_, 0);
        return m_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(r_) +
                  static_cast<std::size_t>(i - 1)];
    }
    int rows() const { return r_; }
    int cols() const { return c_; }
    bool empty() const { return m_.empty(); }
    // r x c entries, all T{}; 0 x 0 frees the memory.
    void resize(int r, int c) {
        r_ = r < 0 ? 0 : r;
        c_ = c < 0 ? 0 : c;
        m_.assign(static_cast<std::size_t>(r_) * static_cast<std::size_t>(c_), T{});
        if (m_.empty()) m_.shrink_to_fit();
    }
    void fill(const T& x) { std::fill(m_.begin(), m_.end(), x); }
    T* data() { return m_.data(); }
    const T* data() const { return m_.data(); }

private:
    std::vector<T> m_;
    int r_ = 0, c_ = 0;
};

template <typename T>
class Arr3<T, RUN_TIME, RUN_TIME, RUN_TIME> {
public:
    T& operator()(int i, int j, int k, TS_CALLER) { return a_[index(i, j, k, file, line, function)]; }
    const T& operator()(int i, int j, int k, TS_CALLER) const { return a_[index(i, j, k, file, line, function)]; }
    void resize(int a, int b, int c) {
        a_n_ = a;
        b_n_ = b;
        c_n_ = c;
        a_.assign(static_cast<std::size_t>(a) * static_cast<std::size_t>(b) * static_cast<std::size_t>(c), T{});
    }

private:
    std::size_t index(int i, int j, int k, [[maybe_unused]] const char* file, [[maybe_unused]] int line,
                      [[maybe_unused]] const char* function) const {
        TS_INDEX_CHECK(i >= 1 && i <= a_n_ && j >= 1 && j <= b_n_ && k >= 1 && k <= c_n_, i, j, k, a_n_, b_n_, c_n_);
        return ((static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(b_n_)) +
                static_cast<std::size_t>(j - 1)) * static_cast<std::size_t>(a_n_) +
               static_cast<std::size_t>(i - 1);
    }
    std::vector<T> a_;
    int a_n_ = 0, b_n_ = 0, c_n_ = 0;
};

}  // namespace ts
