#include "results/options.hpp"

#include <cstdlib>

namespace ts::results {

namespace {

// A positive finite number filling the whole of text.
bool positiveNumber(const std::string& text, double& v) {
    if (text.empty()) return false;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && v > 0.0 && v < 1e300;
}

}  // namespace

bool takeOption(const std::string& arg, Options& o) {
    if (arg == "--no-extras") {
        o.extras = false;
        return true;
    }
    const std::string key = "--crack-probability=";
    if (arg.rfind(key, 0) != 0) return false;
    const std::string value = arg.substr(key.size());
    const auto comma = value.find(',');
    if (comma == std::string::npos) return false;
    double a = 0.0, b = 0.0;
    if (!positiveNumber(value.substr(0, comma), a) || !positiveNumber(value.substr(comma + 1), b)) return false;
    o.probA = a;
    o.probB = b;
    return true;
}

}  // namespace ts::results
