#pragma once
// Whole files in and out, byte for byte.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ts::test_support {

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the text to the file, replacing it.
inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

}  // namespace ts::test_support
