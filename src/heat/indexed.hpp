#pragma once
// A growable list indexed from 1, for the node, element and lift tables of
// the heat analysis, whose sizes are set by the input (no fixed capacity).
#include <cassert>
#include <cstddef>
#include <vector>

namespace ts::heat {

template <typename T>
class List {
public:
    List() = default;
    explicit List(int n, const T& value = T{}) : v_(static_cast<std::size_t>(n), value) {}
    T& operator()(int i) {
        assert(i >= 1 && i <= size());
        return v_[static_cast<std::size_t>(i - 1)];
    }
    const T& operator()(int i) const {
        assert(i >= 1 && i <= size());
        return v_[static_cast<std::size_t>(i - 1)];
    }
    int size() const { return static_cast<int>(v_.size()); }
    void add(const T& value) { v_.push_back(value); }
    void resize(int n, const T& value = T{}) { v_.resize(static_cast<std::size_t>(n), value); }
    auto begin() const { return v_.begin(); }
    auto end() const { return v_.end(); }

private:
    std::vector<T> v_;
};

}  // namespace ts::heat
