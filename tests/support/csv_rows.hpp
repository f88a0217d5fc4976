#pragma once
// The rows of a CSV table with a header line, by column name, and one
// number of a row (an empty field is NaN, a missing column an error).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ts::test_support {

using CsvRow = std::map<std::string, std::string>;

inline std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string x; std::getline(ss, x, ',');) f.push_back(x);
    if (!line.empty() && line.back() == ',') f.emplace_back();
    return f;
}

inline std::vector<CsvRow> readCsvRows(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<CsvRow> rows;
    std::vector<std::string> head;
    std::string line;
    if (std::getline(in, line)) head = csvFields(line);
    while (std::getline(in, line)) {
        const auto f = csvFields(line);
        CsvRow r;
        for (std::size_t i = 0; i < head.size(); ++i) r[head[i]] = i < f.size() ? f[i] : "";
        rows.push_back(r);
    }
    return rows;
}

inline double csvNumber(const CsvRow& r, const std::string& key) {
    const auto it = r.find(key);
    if (it == r.end()) throw std::runtime_error("no column " + key);
    return it->second.empty() ? std::nan("") : std::stod(it->second);
}

}  // namespace ts::test_support
