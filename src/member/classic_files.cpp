// The classic file set of a member: the section mesh (.cm), the bars
// (.bar), the extrusion file (.par) and the parameter file (.cpi) with
// placeholder temperatures and tables that the heat analysis fills.
#include "member/classic_files.hpp"

#include <cmath>

#include "io/records.hpp"
#include "model/capacity.hpp"
#include <cstdio>

namespace ts::member {

using io::printed;

namespace {

// A value for an F10.3 field: three decimals when they hold it, the
// exponent form (four significant digits) when they would lose digits.
std::string f10(double v) {
    std::string s = printed("%10.3f", v);
    if (s.size() > 10 || std::abs(std::stod(s) - v) > 1e-9 * std::max(std::abs(v), 1e-30)) s = printed("%10.3E", v);
    return s;
}

// A number of the free-form list of the extrusion file, as short as it reads back.
std::string listNumber(double v) {
    if (v == std::round(v * 10.0) / 10.0 && std::abs(v) < 1e5) return printed("%.1f", v);
    const std::string e = printed("%.3E", v);
    if (std::stod(e) == v) return e;
    return printed("%.9g", v);
}

std::string join(const std::vector<std::string>& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    return t;
}

std::vector<std::string> tenPerLine(const std::vector<double>& values) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < values.size(); i += 10) {
        std::string line;
        for (std::size_t j = i; j < std::min(values.size(), i + 10); ++j) line += printed("%8.2f", values[j]);
        out.push_back(line);
    }
    return out;
}

// Bars of one lift in records of consecutive bars of one entry: (entry, count).
std::vector<std::pair<std::string, int>> barRecords(const Member& m, int g) {
    std::vector<std::pair<std::string, int>> recs;
    for (const Bar& b : m.bars) {
        if (b.lift != g) continue;
        if (!recs.empty() && recs.back().first == b.label) {
            ++recs.back().second;
        } else {
            recs.emplace_back(b.label, 1);
        }
    }
    // a lift holds at most MXBREC records: more entries are counted together
    if (recs.size() > static_cast<std::size_t>(MXBREC)) {
        int n = 0;
        for (const auto& r : recs) n += r.second;
        recs = {{"bars of this lift", n}};
    }
    return recs;
}

std::string sectionSize(const heat::HeatMesh& mesh) {
    double x0 = mesh.x(1), x1 = x0, y0 = mesh.y(1), y1 = y0;
    for (int i = 1; i <= mesh.nodes(); ++i) {
        x0 = std::min(x0, mesh.x(i));
        x1 = std::max(x1, mesh.x(i));
        y0 = std::min(y0, mesh.y(i));
        y1 = std::max(y1, mesh.y(i));
    }
    return printed("%.2f x %.2f m", x1 - x0, y1 - y0);
}

}  // namespace

std::string sectionFileText(const Member& m, const heat::HeatMesh& mesh) {
    std::vector<std::string> L = {"SECTION OF " + m.base + " (x across, y up) [m]",
                                  "nodes: no, x, y; elements: no, 4 corners ccw from lower left, lift"};
    L.push_back(printed("%5d%5d", mesh.nodes(), mesh.element.size()));
    for (int i = 1; i <= mesh.nodes(); ++i) L.push_back(printed("%10d%10.3f%10.3f", i, mesh.x(i), mesh.y(i)));
    for (int k = 1; k <= mesh.element.size(); ++k) {
        const heat::Quad& q = mesh.element(k);
        L.push_back(printed("%10d%10d%10d%10d%10d%10d", k, q.node[0], q.node[1], q.node[2], q.node[3], q.lift));
    }
    return join(L);
}

std::string barFileText(const Member& m) {
    std::vector<std::string> L;
    int b = 0;
    for (const Bar& bar : m.bars) L.push_back(printed("%5d", ++b) + f10(bar.x) + f10(bar.y) + f10(bar.area));
    return join(L);
}

std::string extrusionFileText(const Member& m) {
    std::vector<std::string> L;
    L.push_back(f10(m.length) + printed("%10d", m.layers));
    L.push_back(printed("%10d", m.passes));
    L.push_back(listNumber(m.jointStiffness) + ", " + listNumber(m.softening1) + ", " + listNumber(m.softening2) +
                "    joint: stiffness, softening multipliers");
    // Poisson's ratio: ranges of lifts with the same ratio
    const int NGRP = static_cast<int>(m.lifts.size());
    for (int g1 = 1; g1 <= NGRP;) {
        int g2 = g1;
        while (g2 < NGRP && m.lifts[g2].poisson == m.lifts[g1 - 1].poisson) ++g2;
        L.push_back(printed("%5d%5d", g1, g2));
        L.push_back(f10(m.lifts[g1 - 1].poisson));
        g1 = g2 + 1;
    }
    // steel and bond: ranges of bars with the same values
    auto values = [&](const Bar& b) {
        return f10(b.yield) + f10(b.bond.s1) + f10(b.bond.tauMax) + f10(b.bond.alpha) + f10(b.bond.s2 / b.bond.s1) +
               f10(b.bond.s3 / b.bond.s1);
    };
    const int NSS = static_cast<int>(m.bars.size());
    if (NSS == 0) {
        L.push_back(printed("%5d%5d", 1, 0));
        L.push_back(f10(500.0) + f10(0.0006) + f10(10.0) + f10(0.4) + f10(1.0) + f10(1.67));
    }
    for (int b1 = 1; b1 <= NSS;) {
        int b2 = b1;
        const std::string v = values(m.bars[b1 - 1]);
        while (b2 < NSS && values(m.bars[b2]) == v) ++b2;
        L.push_back(printed("%5d%5d", b1, b2));
        L.push_back(v);
        b1 = b2 + 1;
    }
    return join(L);
}

std::string parameterFileText(const Member& m, const heat::HeatMesh& mesh, const Schedule& s,
                              const std::vector<std::pair<double, double>>& factors) {
    const int NGRP = static_cast<int>(m.lifts.size());
    const int NTIM = static_cast<int>(s.days.size());
    const int NSS = static_cast<int>(m.bars.size());
    std::vector<std::string> L;
    L.push_back(m.title.empty() ? m.base : m.title);
    std::string placed;
    for (int g = 1; g <= NGRP; ++g) {
        placed += (g > 1 ? ", " : "") + (m.lifts[g - 1].existing ? std::string("existing") : printed("%g", s.days[s.placingPoint[g - 1] - 1]));
    }
    L.push_back("section " + sectionSize(mesh) + ", " + std::to_string(NGRP) + " lifts placed on days " + placed);
    L.push_back("units: m, MPa, days, deg C");
    L.push_back("generated by thermrun from " + m.path);
    auto count = [&](const char* label, int v) { L.push_back(printed("%-22s%5d", label, v)); };
    count("NPT   SECTION NODES", mesh.nodes());
    count("NELH  ELEMENT LINES", mesh.element.size());
    count("NSS   BARS", NSS);
    count("NSKP  REMARK LINES", 1);
    count("(not used)", 0);
    count("NGRP  LIFTS", NGRP);
    count("(not used)", 0);
    count("(not used)", 0);
    count("NTIM  TIME POINTS", NTIM);
    const std::string alpha = printed("%10.2E", m.expansion);
    L.push_back(printed("%-22s", "ALPHA THERMAL EXP.") + (std::stod(alpha) == m.expansion ? alpha : printed("%10.3E", m.expansion)));
    L.push_back("");
    L.push_back("");
    L.push_back(printed("%-22s", "ES    BAR MODULUS") + f10(m.barModulus));
    const heat::LiftConcrete& first = m.heat.lift(1);
    L.push_back(printed("%-22s", "(info) E28 CONCRETE") + f10(first.E28));
    L.push_back(printed("%-22s", "(info) FT28") + f10(first.ft28));
    L.push_back(printed("%-22s", "(info) FC28") + f10(first.fc28.value_or(0.0)));
    L.push_back("");
    for (int i = 1; i <= mesh.nodes(); ++i) L.push_back(printed("node%6d%10.3f%10.3f", i, mesh.x(i), mesh.y(i)));
    L.insert(L.end(), {"", "ELEMENTS: NO, CORNERS, LIFT", ""});
    for (int k = 1; k <= mesh.element.size(); ++k) {
        const heat::Quad& q = mesh.element(k);
        L.push_back(printed("elem%6d%6d%6d%6d%6d%6d", k, q.node[0], q.node[1], q.node[2], q.node[3], q.lift));
    }
    L.insert(L.end(), {"", "BARS: NO, X, Y, AREA, LIFT", ""});
    for (int b = 1; b <= NSS; ++b) {
        const Bar& bar = m.bars[b - 1];
        L.push_back(printed("bar %6d%10.3f%10.3f%10.3E%6d  ", b, bar.x, bar.y, bar.area, bar.lift) + bar.label);
    }
    L.insert(L.end(), {"", "LIFTS: 26-30 NSKG, 31-35 NBREC, 46-50 PLACEMENT TIME POINT", ""});
    std::vector<std::vector<std::pair<std::string, int>>> records;
    for (int g = 1; g <= NGRP; ++g) records.push_back(barRecords(m, g));
    for (int g = 1; g <= NGRP; ++g) {
        L.push_back(printed("%-25s%5d%5d%10s%5d", ("LIFT " + std::to_string(g)).c_str(), 0,
                           static_cast<int>(records[g - 1].size()), "", s.placingPoint[g - 1]));
    }
    for (int g = 1; g <= NGRP; ++g) {
        L.push_back("LIFT " + std::to_string(g));
        L.push_back(m.lifts[g - 1].existing ? printed("  existing concrete, %g days old at the first time point", m.lifts[g - 1].initialAge)
                                            : printed("  placed on day %g", s.days[s.placingPoint[g - 1] - 1]));
    }
    L.insert(L.end(), {"", "REMARKS", ""});
    L.push_back("temperatures and tables from the heat analysis of " + m.path);
    for (int g = 1; g <= NGRP; ++g) {
        L.push_back("BAR LAYERS OF LIFT " + std::to_string(g));
        L.push_back("          count");
        for (const auto& [label, n] : records[g - 1]) L.push_back(printed("%10s%5d  ", "", n) + label);
    }
    L.insert(L.end(), {"", "TIME POINTS [DAYS]", ""});
    for (int k = 1; k <= NTIM; ++k) L.push_back(printed("%5d%10.3f", k, s.days[k - 1]));
    L.insert(L.end(), {"NODAL TEMPERATURES [C]", ""});
    // the heat analysis writes every temperature of these blocks
    const auto placeholder = tenPerLine(std::vector<double>(static_cast<std::size_t>(mesh.nodes()), 0.0));
    for (int k = 1; k <= NTIM; ++k) {
        const double air = m.heat.ambient.at(s.days[k - 1]);
        L.push_back(printed("time point %4d  day %7.3f  air %6.2f", k, s.days[k - 1], air));
        L.insert(L.end(), placeholder.begin(), placeholder.end());
    }
    L.insert(L.end(), {"COMPRESSIVE STRENGTH (NOT USED) AND JOINT STRENGTH [MPa]", ""});
    for (int g = 1; g <= NGRP; ++g) {
        L.push_back("LIFT " + std::to_string(g));
        L.push_back("     fc        ft");
        for (int k = 1; k <= NTIM; ++k) L.push_back(printed("%5s%10.3f%10.3f", "", 0.0, 0.0));
    }
    L.insert(L.end(), {"YOUNG'S MODULUS [MPa]", ""});
    for (int g = 1; g <= NGRP; ++g) {
        L.push_back("LIFT " + std::to_string(g));
        L.push_back("     E");
        for (int k = 1; k <= NTIM; ++k) L.push_back(printed("%5s%10.3f", "", 0.0));
    }
    L.insert(L.end(), {"", "RESTRAINT FACTORS WHILE LIFT G IS THE TOP LIFT: AXIAL, BENDING", ""});
    for (int g = 1; g <= NGRP; ++g) L.push_back(printed("%5d", g) + f10(factors[g - 1].first) + f10(factors[g - 1].second));
    return join(L);
}

}  // namespace ts::member
