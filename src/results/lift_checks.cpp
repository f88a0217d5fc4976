#include "results/lift_checks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>

#include "model/section.hpp"
#include "results/tables.hpp"

namespace ts::results {

namespace {

constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

double elementArea(const ModelStore& S, int k) {
    double a = 0.0;  // shoelace over the four corners
    for (int i = 1; i <= 4; ++i) {
        const int p = S.KON(i, k), q = S.KON(i % 4 + 1, k);
        a += S.XS(p) * S.YS(q) - S.XS(q) * S.YS(p);
    }
    return std::fabs(a) / 2.0;
}

double segmentDistance(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

int lastElement(const ModelStore& S) { return S.NGRP >= 1 ? std::max(S.IGLST(S.NGRP), 0) : 0; }

// The smallest side of the bounding rectangle of each connected piece of the
// lift (elements joined by a shared corner), the least over its pieces.
double thicknessOf(const ModelStore& S, int g) {
    const int first = groupFirst(S, g), last = std::min(groupLast(S, g), lastElement(S));
    if (last < first) return 0.0;
    std::vector<int> parent(static_cast<std::size_t>(last - first + 1));
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int i) {
        while (parent[static_cast<std::size_t>(i)] != i) i = parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
        return i;
    };
    std::map<int, int> elementAt;  // section node -> an element of the lift there
    for (int k = first; k <= last; ++k)
        for (int c = 1; c <= 4; ++c) {
            const auto [it, fresh] = elementAt.emplace(S.KON(c, k), k - first);
            if (!fresh) parent[static_cast<std::size_t>(root(k - first))] = root(it->second);
        }
    std::map<int, std::array<double, 4>> box;  // piece -> x0, x1, y0, y1
    for (int k = first; k <= last; ++k)
        for (int c = 1; c <= 4; ++c) {
            const double x = S.XS(S.KON(c, k)), y = S.YS(S.KON(c, k));
            auto [it, fresh] = box.emplace(root(k - first), std::array<double, 4>{x, x, y, y});
            auto& b = it->second;
            b = {std::min(b[0], x), std::max(b[1], x), std::min(b[2], y), std::max(b[3], y)};
        }
    double t = std::numeric_limits<double>::infinity();
    for (const auto& [piece, b] : box) t = std::min(t, std::min(b[1] - b[0], b[3] - b[2]));
    return t;
}

}  // namespace

double effectiveHeight(double axisDistance, double thickness) {
    return std::min(2.5 * axisDistance, thickness / 2.0);
}

double crackSpacing(double cover, double diameter, double rho) {
    if (!(rho > 0.0)) return NONE;
    return 3.4 * cover + 0.425 * K1 * K2 * diameter / rho;
}

double strainDifference(double sigmaS, double fct, double Ec, double Es, double rho) {
    if (!(sigmaS > 0.0)) return 0.0;
    const double alphaE = Es / Ec;
    const double mean = sigmaS - KT * fct * (1.0 + alphaE * rho) / rho;
    return std::max(mean, 0.6 * sigmaS) / Es;
}

double thicknessFactor(double thickness) {
    if (thickness <= 0.3) return 1.0;
    if (thickness >= 0.8) return 0.65;
    return 1.0 - 0.35 * (thickness - 0.3) / 0.5;
}

namespace {

using Segment = std::array<double, 4>;  // x0, y0, x1, y1

// The edges of one element only: the outline of the section (the mesh is conforming).
std::vector<Segment> outline(const ModelStore& S) {
    std::map<std::pair<int, int>, int> uses;
    for (int k = 1; k <= lastElement(S); ++k)
        for (int i = 1; i <= 4; ++i) {
            const int p = S.KON(i, k), q = S.KON(i % 4 + 1, k);
            ++uses[{std::min(p, q), std::max(p, q)}];
        }
    std::vector<Segment> edges;
    for (const auto& [e, n] : uses)
        if (n == 1) edges.push_back({S.XS(e.first), S.YS(e.first), S.XS(e.second), S.YS(e.second)});
    return edges;
}

double distanceTo(const std::vector<Segment>& edges, double x, double y) {
    double d = std::numeric_limits<double>::infinity();
    for (const Segment& e : edges) d = std::min(d, segmentDistance(x, y, e[0], e[1], e[2], e[3]));
    return d;
}

}  // namespace

double distanceToOutline(const ModelStore& S, double x, double y) { return distanceTo(outline(S), x, y); }

std::vector<LiftSection> liftSections(const ModelStore& S, const Lifts& L, const Options& o) {
    std::vector<LiftSection> lifts(static_cast<std::size_t>(S.NGRP) + 1);
    // the tributary area of each joint spring: a quarter of every element at its node
    std::vector<double> tributary(static_cast<std::size_t>(S.NPT) + 1, 0.0);
    for (int g = 1; g <= S.NGRP; ++g) {
        LiftSection& ls = lifts[static_cast<std::size_t>(g)];
        for (int k = groupFirst(S, g); k <= std::min(groupLast(S, g), lastElement(S)); ++k) {
            const double a = elementArea(S, k);
            ls.area += a;
            for (int c = 1; c <= 4; ++c) tributary[static_cast<std::size_t>(S.KON(c, k))] += a / 4.0;
        }
        ls.thickness = thicknessOf(S, g);
    }
    // a lift's joint: the springs that take its strength
    std::vector<double> jointArea(lifts.size(), 0.0);
    for (int j = 1; j <= S.NPT; ++j) {
        const int g = L.ofNode[static_cast<std::size_t>(j)];
        if (g >= 1 && g <= S.NGRP) jointArea[static_cast<std::size_t>(g)] += tributary[static_cast<std::size_t>(j)];
    }
    for (int j = 1; j <= S.NPT; ++j) {
        const std::size_t g = static_cast<std::size_t>(L.ofNode[static_cast<std::size_t>(j)]);
        if (g >= 1 && g < lifts.size() && jointArea[g] > 0.0)
            lifts[g].springs.emplace_back(j, tributary[static_cast<std::size_t>(j)] / jointArea[g]);
    }

    for (int b = 1; b <= S.NSS; ++b) {
        const int g = L.ofBar[static_cast<std::size_t>(b)];
        if (g < 1 || g > S.NGRP) continue;
        LiftSection& ls = lifts[static_cast<std::size_t>(g)];
        if (ls.bars.empty()) ls.yield = S.FYBAR(b);
        ls.bars.push_back(b);
        ls.steelArea += S.BA(b);
        ls.yield = std::min(ls.yield, S.FYBAR(b));
    }
    std::vector<Segment> edges;
    for (int g = 1; g <= S.NGRP; ++g) {
        LiftSection& ls = lifts[static_cast<std::size_t>(g)];
        if (ls.bars.empty()) continue;
        if (edges.empty()) edges = outline(S);
        double sum = 0.0, sum2 = 0.0, cover = -1.0, axis = 0.0;
        bool known = true;
        for (int b : ls.bars) {
            const double d = b <= static_cast<int>(o.barDiameters.size()) ? o.barDiameters[static_cast<std::size_t>(b - 1)]
                                                                          : o.barDiameter;
            const double a = distanceTo(edges, S.BX(b), S.BY(b));
            axis = std::max(axis, a);
            if (!(d > 0.0)) {
                known = false;
                continue;
            }
            sum += d;
            sum2 += d * d;
            cover = std::max(cover, o.barCover > 0.0 ? o.barCover : a - d / 2.0);
        }
        if (known) {
            ls.diameter = sum2 / sum;
            ls.cover = cover;
            ls.axisDistance = cover + ls.diameter / 2.0;
        } else {
            ls.axisDistance = axis;
        }
        // both faces of a lift in pure tension: strips of h_c,ef at either face
        ls.effectiveArea = ls.area * 2.0 * effectiveHeight(ls.axisDistance, ls.thickness) / ls.thickness;
        ls.rho = ls.steelArea / ls.effectiveArea;
        if (known) ls.spacing = crackSpacing(ls.cover, ls.diameter, ls.rho);
    }
    return lifts;
}

WidthRow widthRow(const LiftSection& L, int lift, const StepView& v, double limit) {
    WidthRow w;
    w.lift = lift;
    w.limit = limit;
    for (const auto& [node, share] : L.springs) {
        const JointPoint& p = v.joint[static_cast<std::size_t>(node - 1)];
        if (p.pastYield) {
            w.cracked = true;
            w.share += share;
        }
        if (p.opening > w.opening) {
            w.opening = p.opening;
            w.openingNode = node;
        }
    }
    w.share = std::min(w.share, 1.0);  // rounding of the sum
    for (int b : L.bars) {
        const double s = v.bars[static_cast<std::size_t>(b - 1)].stress;
        if (std::isnan(w.sigmaS) || s > w.sigmaS) w.sigmaS = s;
    }
    // the joint stands for a plane of symmetry: the crack is twice the spring's opening
    w.wModel = 2.0 * w.opening * 1000.0;
    if (!w.cracked) {
        w.wk = 0.0;  // no crack at the joint, no width
    } else if (!std::isnan(L.spacing) && !std::isnan(w.sigmaS)) {
        const std::size_t g = static_cast<std::size_t>(lift);
        w.wk = L.spacing * strainDifference(w.sigmaS, v.liftStrength[g], v.liftModulus[g], v.barModulus, L.rho) * 1000.0;
    }
    w.exceeds = w.cracked && (w.wModel > limit || (!std::isnan(w.wk) && w.wk > limit));
    return w;
}

void widthHeader(std::FILE* f) { std::fputs("step,day,lift,sigma_s,opening,w_model,w_k,s_rmax,rho_p_eff,limit,exceeds\n", f); }

void widthRowLine(std::FILE* f, const StepView& v, const LiftSection& L, const WidthRow& w) {
    std::fprintf(f, "%d,%s,%d,%s,%s,%s,%s,%s,%s,%s,%d\n", v.step, field(v.day).c_str(), w.lift, field(w.sigmaS).c_str(),
                 field(w.opening).c_str(), field(w.wModel).c_str(), field(w.wk).c_str(),
                 field(L.spacing * 1000.0).c_str(), field(L.rho).c_str(), field(w.limit).c_str(), w.exceeds ? 1 : 0);
}

}  // namespace ts::results
