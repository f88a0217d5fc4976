#pragma once
// Small fixed-capacity arrays indexed from 1, so that code reads like the
// formulas: A(i) and M(i, j) with no "- 1" scattered through the arithmetic.
// Matrices are column-major (M(i, j) and M(i + 1, j) are neighbours), which is
// the order the column-oriented factorisation walks.
#include <array>
#include <cassert>
#include <cstddef>

namespace ts {

template <typename T, int N>
class Vec {
public:
    constexpr T& operator()(int i) {
        assert(i >= 1 && i <= N);
        return v_[static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator()(int i) const {
        assert(i >= 1 && i <= N);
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
    constexpr T& operator()(int i, int j) {
        assert(i >= 1 && i <= R && j >= 1 && j <= C);
        return m_[static_cast<std::size_t>(j - 1) * R + static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator()(int i, int j) const {
        assert(i >= 1 && i <= R && j >= 1 && j <= C);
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
    constexpr T& operator()(int i, int j, int k) {
        assert(i >= 1 && i <= A && j >= 1 && j <= B && k >= 1 && k <= C);
        return a_[((static_cast<std::size_t>(k - 1) * B) + static_cast<std::size_t>(j - 1)) * A +
                  static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator()(int i, int j, int k) const {
        assert(i >= 1 && i <= A && j >= 1 && j <= B && k >= 1 && k <= C);
        return a_[((static_cast<std::size_t>(k - 1) * B) + static_cast<std::size_t>(j - 1)) * A +
                  static_cast<std::size_t>(i - 1)];
    }

private:
    std::array<T, static_cast<std::size_t>(A) * B * C> a_{};
};

}  // namespace ts
