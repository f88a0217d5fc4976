// Reads the counts with plain line reads instead of the record library: the
// record library ends the run on a bad field, and a bad field is for the
// input stage to report, with the output files started as usual.
#include "input/model_counts.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>

namespace ts {

namespace {

// The integer of columns first..last (1-based) of a line read as an I field:
// blanks around it, all blank is 0; nothing else may be there.
std::optional<long long> intField(const std::string& line, int first, int last) {
    std::string f;
    for (int c = first; c <= last && c <= static_cast<int>(line.size()); ++c) f += line[static_cast<std::size_t>(c - 1)];
    std::size_t a = f.find_first_not_of(" \r"), b = f.find_last_not_of(" \r");
    if (a == std::string::npos) return 0;
    f = f.substr(a, b - a + 1);
    std::size_t i = (f[0] == '+' || f[0] == '-') ? 1 : 0;
    if (i == f.size() || f.size() > 12) return std::nullopt;
    for (std::size_t k = i; k < f.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(f[k]))) return std::nullopt;
    return std::stoll(f);
}

class Lines {
public:
    explicit Lines(const std::string& path) : in_(path) {}
    // The next line; nullopt at the end of the file.
    std::optional<std::string> next() {
        std::string s;
        if (!in_ || !std::getline(in_, s)) return std::nullopt;
        return s;
    }
    bool skip(long long n) {
        for (long long i = 0; i < n; ++i)
            if (!next()) return false;
        return true;
    }

private:
    std::ifstream in_;
};

std::optional<long long> fieldOfNext(Lines& f, int first, int last) {
    const auto line = f.next();
    if (!line) return std::nullopt;
    return intField(*line, first, last);
}

// ".cpi": the header counts (columns 23-27), then the group records past the
// node, element and bar blocks for the bar-count records of each group.
void parameterCounts(const std::string& path, ModelCounts& c) {
    Lines f(path);
    if (!f.skip(4)) return;
    long long v[9] = {};
    for (long long& x : v) {
        const auto n = fieldOfNext(f, 23, 27);
        if (!n) return;
        x = *n;
    }
    c.NPT = v[0];
    c.NSS = v[2];
    c.NGRP = v[5];
    c.NTIM = v[8];
    const long long nelh = v[1];
    if (!f.skip(1 + 2 + 1 + 4) || !f.skip(std::max(c.NPT, 0LL) + 3) || !f.skip(std::max(nelh, 0LL) + 3) ||
        !f.skip(std::max(c.NSS, 0LL) + 3))
        return;
    for (long long g = 1; g <= c.NGRP; ++g) {
        const auto n = fieldOfNext(f, 31, 35);
        if (!n) return;
        c.NBRECMAX = std::max(c.NBRECMAX, *n);
    }
}

// ".cm": NPT and NELC, then the element records for the elements of the
// groups 1..NGRP (the records come in group order).
void meshCounts(const std::string& path, ModelCounts& c) {
    Lines f(path);
    if (!f.skip(2)) return;
    const auto header = f.next();
    if (!header) return;
    const auto npt = intField(*header, 1, 5);
    const auto nelc = intField(*header, 6, 10);
    if (!npt || !nelc) return;
    c.NELC = *nelc;
    c.IELS = c.NELC;  // at most; fewer when later groups are left out
    if (!f.skip(std::max(*npt, 0LL))) return;
    for (long long k = 1; k <= c.NELC; ++k) {
        const auto g = fieldOfNext(f, 51, 60);
        if (!g) return;
        if (*g > c.NGRP) {
            c.IELS = k - 1;
            return;
        }
    }
}

}  // namespace

ModelCounts readModelCounts(const std::string& base) {
    ModelCounts c;
    parameterCounts(base + ".cpi", c);
    meshCounts(base + ".cm", c);
    Lines par(base + ".par");
    if (const auto nlay = fieldOfNext(par, 11, 20)) c.NLAY = *nlay;
    return c;
}

}  // namespace ts
