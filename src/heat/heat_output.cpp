#include "heat/heat_output.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "io/fatal.hpp"

namespace ts::heat {

namespace {

std::string g(double v, int digits = 10) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

}  // namespace

std::string historyCsv(const HeatSchedule& when, const HeatHistory& h) {
    std::string out = "day,air";
    const int nodes = h.temperature.size() > 0 ? h.temperature(1).size() : 0;
    for (int i = 1; i <= nodes; ++i) out += ",T" + std::to_string(i);
    out += "\n";
    for (int k = 1; k <= h.temperature.size(); ++k) {
        out += g(when.times(k)) + "," + g(h.air(k));
        for (double T : h.temperature(k)) out += "," + g(T);
        out += "\n";
    }
    return out;
}

std::string energyCsv(const HeatHistory& h) {
    std::string out = "from_day,to_day,generated_J_per_m,stored_J_per_m,lost_J_per_m,imbalance_relative\n";
    for (const EnergyStep& e : h.energy) {
        const double scale = std::max({std::abs(e.generated), std::abs(e.stored), std::abs(e.lost)});
        const double imbalance = scale > 0.0 ? (e.generated - e.stored - e.lost) / scale : 0.0;
        out += g(e.from) + "," + g(e.to) + "," + g(e.generated, 15) + "," + g(e.stored, 15) + "," + g(e.lost, 15) +
               "," + g(imbalance, 3) + "\n";
    }
    return out;
}

void writeAllOrNone(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> temporary;
    auto discard = [&] {
        std::error_code ec;
        for (const auto& t : temporary) std::filesystem::remove(t, ec);
    };
    for (const auto& [path, content] : files) {
        const std::string tmp = path + ".thermheat-tmp";
        temporary.push_back(tmp);
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out) {
            discard();
            fatalStop("cannot write file " + path + " (nothing was written)");
        }
    }
    // a folder in the way would stop a later rename after an earlier one has replaced its file
    for (const auto& [path, content] : files) {
        if (std::filesystem::is_directory(path)) {
            discard();
            fatalStop("cannot replace file " + path + ": " + std::make_error_code(std::errc::is_a_directory).message());
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::error_code ec;
        std::filesystem::rename(temporary[i], files[i].first, ec);
        if (ec) {
            discard();
            fatalStop("cannot replace file " + files[i].first + ": " + ec.message());
        }
    }
}

}  // namespace ts::heat
