#include "results/summary.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace ts::results {

namespace {

constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

Extreme never() { return Extreme{NONE, 0, 0, 0.0}; }

void lower(Extreme& x, double value, int where, const StepView& v) {
    if (std::isnan(value) || (!std::isnan(x.value) && value >= x.value)) return;
    x = Extreme{value, where, v.step, v.day};
}

void higher(Extreme& x, double value, int where, const StepView& v) {
    if (std::isnan(value) || (!std::isnan(x.value) && value <= x.value)) return;
    x = Extreme{value, where, v.step, v.day};
}

std::string format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// "node 57 at (1.2, 1.2)"
std::string nodePlace(const ModelStore& S, int j) { return format("node %d at (%g, %g)", j, S.XS(j), S.YS(j)); }

// "element 98 (section element 20, layer 2) centred at (1.2, 1.3)"
std::string elementPlace(const ModelStore& S, int e) {
    const int k = (e - 1) % S.IELS + 1, layer = (e - 1) / S.IELS + 1;
    double x = 0.0, y = 0.0;
    for (int i = 1; i <= 4; ++i) {
        x += S.XS(S.KON(i, k)) / 4.0;
        y += S.YS(S.KON(i, k)) / 4.0;
    }
    return format("element %d (section element %d, layer %d) centred at (%g, %g)", e, k, layer, x, y);
}

std::string when(const Extreme& x) { return format("on day %.3f (step %d)", x.day, x.step); }

std::string indexLine(const char* what, const Extreme& x, const std::string& place) {
    if (x.where == 0) return format("  %s: no tensile stress in a placed lift\n", what);
    return format("  %s: %.3f at %s %s\n", what, x.value, place.c_str(), when(x).c_str());
}

}  // namespace

RunRecord startRecord(const ModelStore& S, const Lifts& L) {
    RunRecord r;
    r.nodeLift = L.ofNode;
    r.lifts.assign(static_cast<std::size_t>(S.NGRP) + 1, LiftRecord{never(), never()});
    r.joint = r.element = r.opening = r.barMax = r.barMin = never();
    r.firstCracked.assign(static_cast<std::size_t>(S.NPT) + 1, 0);
    return r;
}

void recordStep(RunRecord& r, const StepView& v, const StepExtremes& x) {
    for (const JointPoint& p : v.joint) {
        if (p.lift != 0) lower(r.lifts[static_cast<std::size_t>(p.lift)].joint, p.index, p.node, v);
        if (p.state != SpringState::Elastic && r.firstCracked[static_cast<std::size_t>(p.node)] == 0)
            r.firstCracked[static_cast<std::size_t>(p.node)] = v.step;
        if (p.opening > 0.0) higher(r.opening, p.opening, p.node, v);
    }
    for (std::size_t e = 0; e < v.elements.size(); ++e) {
        const ElementPoint& p = v.elements[e];
        if (p.lift != 0)
            lower(r.lifts[static_cast<std::size_t>(p.lift)].element, p.index, static_cast<int>(e) + 1, v);
    }
    lower(r.joint, x.jointIndex, x.jointNode, v);
    lower(r.element, x.elementIndex, x.element, v);
    if (x.barOfMax != 0) higher(r.barMax, x.barMax, x.barOfMax, v);
    if (x.barOfMin != 0) lower(r.barMin, x.barMin, x.barOfMin, v);
    if (!v.converged) r.notConverged.emplace_back(v.step, v.day);
    r.steps = v.step;
    r.lastDay = v.day;
}

std::string summaryText(const ModelStore& S, const RunRecord& r, const std::string& name, double seconds) {
    std::string t = format("thermstress run summary of %s\n\n", name.c_str());
    t += format("model: %d nodes, %d solid elements (%d per layer, %d layers), %d bars, %d joint springs\n",
                S.NNODE + S.NSNODE + S.NBNODE, S.NEL, S.IELS, S.NLAY, S.NSS, S.NPAIR);
    t += "lifts placed on day:";
    for (int g = 1; g <= S.NGRP; ++g) {
        const int tp = S.IPLC(g) < 1 ? 1 : S.IPLC(g);
        t += format(" %d: %.3f%s", g, S.TIMES(tp), g < S.NGRP ? "," : "\n");
    }
    if (seconds >= 0.0)
        t += format("steps: %d, to day %.3f; run time %.2f s\n", r.steps, r.lastDay, seconds);
    else
        t += format("steps: %d of %d written, to day %.3f; the run has not ended\n", r.steps, S.NSTEP, r.lastDay);

    t += "\ncrack index (tensile strength / tensile stress; below 1 cracking is expected)\n";
    if (r.joint.where != 0)
        t += format("critical point: joint %s, lift %d, %s: crack index %.3f\n", nodePlace(S, r.joint.where).c_str(),
                    r.nodeLift[static_cast<std::size_t>(r.joint.where)], when(r.joint).c_str(), r.joint.value);
    for (int g = 1; g < static_cast<int>(r.lifts.size()); ++g) {
        const LiftRecord& L = r.lifts[static_cast<std::size_t>(g)];
        t += format("lift %d\n", g);
        t += indexLine("joint", L.joint, L.joint.where ? nodePlace(S, L.joint.where) : "");
        t += indexLine("solid", L.element, L.element.where ? elementPlace(S, L.element.where) : "");
    }

    int cracked = 0;
    std::string list;
    for (std::size_t j = 1; j < r.firstCracked.size(); ++j)
        if (r.firstCracked[j] != 0) {
            ++cracked;
            list += format(" %zu (step %d)", j, r.firstCracked[j]);
        }
    t += format("\ncracked joint springs: %d of %d\n", cracked, S.NPAIR);
    if (cracked != 0) t += "  node (step it left its elastic line):" + list + "\n";
    if (r.opening.where != 0)
        t += format("  largest crack opening %.4g at %s %s\n", r.opening.value, nodePlace(S, r.opening.where).c_str(),
                    when(r.opening).c_str());

    t += "\nbar stresses in the layer next to the joint\n";
    if (r.barMax.where == 0) {
        t += "  no bars\n";
    } else {
        t += format("  largest %.4g in bar %d %s\n", r.barMax.value, r.barMax.where, when(r.barMax).c_str());
        t += format("  smallest %.4g in bar %d %s\n", r.barMin.value, r.barMin.where, when(r.barMin).c_str());
    }

    t += "\nsteps that did not converge:";
    if (r.notConverged.empty()) t += " none";
    for (const auto& [step, day] : r.notConverged) t += format(" %d (day %.3f)", step, day);
    return t + "\n";
}

std::string shortSummary(const ModelStore& S, const RunRecord& r, const std::string& sumPath) {
    std::string t;
    if (r.joint.where != 0)
        t += format("critical joint point: node %d at (%g, %g), day %.3f, crack index %.3f\n", r.joint.where,
                    S.XS(r.joint.where), S.YS(r.joint.where), r.joint.day, r.joint.value);
    else
        t += "critical joint point: none (no tensile joint stress in a placed lift)\n";
    if (r.element.where != 0)
        t += format("critical solid element: %d, day %.3f, crack index %.3f\n", r.element.where, r.element.day,
                    r.element.value);
    int cracked = 0;
    for (std::size_t j = 1; j < r.firstCracked.size(); ++j) cracked += r.firstCracked[j] != 0;
    t += format("cracked joint springs: %d of %d; steps that did not converge: %zu of %d\n", cracked, S.NPAIR,
                r.notConverged.size(), r.steps);
    return t + "summary: " + sumPath + "\n";
}

}  // namespace ts::results
