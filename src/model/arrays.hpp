#pragma once
// Small fixed-capacity arrays indexed from 1, so that code reads like the
// formulas: A(i) and M(i, j) with no "- 1" scattered through the arithmetic.
// Matrices are column-major (M(i, j) and M(i + 1, j) are neighbours), which is
// the order the column-oriented factorisation walks.
//
// An index out of range (checked unless NDEBUG) is a fault of the program: it
// ends the run as an internal error that names the index, the extent of the
// array and the line of the code that used it, with every file flushed.
#include <array>
#include <cstddef>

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

template <typename T, int N>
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

template <typename T, int R, int C>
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
template <typename T, int A, int B, int C>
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

#undef TS_CALLER
#undef TS_INDEX_CHECK

}  // namespace ts
