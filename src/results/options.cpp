#include "results/options.hpp"

#include <cstdlib>
#include <utility>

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
    const std::pair<const char*, double*> lengths[] = {
        {"--crack-width-limit=", &o.widthLimit}, {"--bar-diameter=", &o.barDiameter}, {"--bar-cover=", &o.barCover}};
    for (const auto& [name, target] : lengths) {
        const std::string k = name;
        if (arg.rfind(k, 0) != 0) continue;
        double v = 0.0;
        if (!positiveNumber(arg.substr(k.size()), v)) return false;
        *target = v;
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
