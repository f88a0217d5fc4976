// Checks of the modelling conventions after the input stage (see the header).
#include "input/conventions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/section.hpp"

namespace ts {

namespace {

// Elements of the model's section: 1..IELS, IELS the last element of the
// last group.
int sectionElements(const ModelStore& S) {
    if (S.NGRP < 1) return 0;
    return std::clamp(S.IGLST(S.NGRP), 0, S.NELC);
}

std::string fixed(double v, int decimals = 3) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string general(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string lateralWarning(const ModelStore& S, const std::string& base, const JointFace& face,
                           const SectionModulus& E, double effect) {
    const int percent = static_cast<int>(std::lround(100.0 * effect));
    return base + ".par, line 1: warning: the joint springs hold the joint face sideways with a "
                  "fixed stiffness of " + general(JOINT_LATERAL_STIFFNESS) +
           " per unit area (PKN = " + general(S.PKN) + " normal to it), which assumes metres "
           "and MPa. For this member (THK = " + general(S.THK) + ", section " +
           general(face.extentY) + " x " + general(face.extentZ) + ", modulus " +
           general(E.modulus) + " at time point " + std::to_string(E.point) + ", day " +
           fixed(S.TIMES(E.point)) +
           ") it is not negligible: it may change the joint stresses by up to about " +
           std::to_string(std::max(percent, 1)) +
           " % of the stress of a restrained strain, and their pattern depends on where node 1 "
           "lies. Give lengths in metres (see docs/modelling.md).";
}

std::string strengthWarning(const ModelStore& S, const std::string& base, const LowStrength& w) {
    const std::string points =
        w.points == 1 ? "time point " + std::to_string(w.firstPoint) + " (day " +
                            fixed(S.TIMES(w.firstPoint)) + ")"
                      : std::to_string(w.points) + " time points from " +
                            std::to_string(w.firstPoint) + " (day " + fixed(S.TIMES(w.firstPoint)) +
                            ") to " + std::to_string(w.lastPoint) + " (day " +
                            fixed(S.TIMES(w.lastPoint)) + ")";
    return base + ".cpi: warning: lift " + std::to_string(w.group) + " has a joint strength of " +
           fixed(w.lowest) + " at " + points + ", below " +
           general(100.0 * LOW_STRENGTH_FRACTION) + " % of the " + fixed(w.later) +
           " it reaches at time point " + std::to_string(w.laterPoint) + " (day " +
           fixed(S.TIMES(w.laterPoint)) + "). Its " + std::to_string(w.springs) +
           " joint springs yield once their opening reaches the strength / PKN (with a strength of 0 "
           "at any opening, even none) and keep that strength for the rest of the run; give the "
           "lift a small positive floor (see docs/modelling.md).";
}

}  // namespace

JointFace jointFace(const ModelStore& S) {
    JointFace f;
    const int iels = sectionElements(S);
    if (iels < 1 || S.NPT < 1) return f;
    double sy = 0.0, sz = 0.0;
    double ymin = S.XS(S.KON(1, 1)), ymax = ymin, zmin = S.YS(S.KON(1, 1)), zmax = zmin;
    for (int k = 1; k <= iels; ++k) {
        const int q1 = S.KON(1, k), q3 = S.KON(3, k);
        const double w = S.XS(q3) - S.XS(q1), h = S.YS(q3) - S.YS(q1);
        f.area += w * h;
        sy += w * h * (S.XS(q1) + S.XS(q3)) / 2.0;
        sz += w * h * (S.YS(q1) + S.YS(q3)) / 2.0;
        ymin = std::min(ymin, S.XS(q1));
        ymax = std::max(ymax, S.XS(q3));
        zmin = std::min(zmin, S.YS(q1));
        zmax = std::max(zmax, S.YS(q3));
    }
    if (!(f.area > 0.0)) return JointFace{};
    const double yc = sy / f.area, zc = sz / f.area;
    for (int k = 1; k <= iels; ++k) {
        const int q1 = S.KON(1, k), q3 = S.KON(3, k);
        const double w = S.XS(q3) - S.XS(q1), h = S.YS(q3) - S.YS(q1);
        const double dy = (S.XS(q1) + S.XS(q3)) / 2.0 - yc, dz = (S.YS(q1) + S.YS(q3)) / 2.0 - zc;
        f.inertiaY += w * h * h * h / 12.0 + w * h * dz * dz;
        f.inertiaZ += h * w * w * w / 12.0 + w * h * dy * dy;
    }
    f.offsetY = std::abs(yc - S.XS(1));
    f.offsetZ = std::abs(zc - S.YS(1));
    f.fibreY = std::max(ymax - yc, yc - ymin);
    f.fibreZ = std::max(zmax - zc, zc - zmin);
    f.extentY = ymax - ymin;
    f.extentZ = zmax - zmin;
    return f;
}

SectionModulus lowestSectionModulus(const ModelStore& S) {
    const int iels = sectionElements(S);
    SectionModulus lowest;
    for (int k = 2; k <= S.NTIM; ++k) {
        double area = 0.0, weighted = 0.0;
        for (int g = 1; g <= S.NGRP; ++g) {
            if (S.IPLC(g) > k || !(S.ETAB(g, k) > 0.0)) continue;
            for (int e = groupFirst(S, g); e <= std::min(groupLast(S, g), iels); ++e) {
                const int q1 = S.KON(1, e), q3 = S.KON(3, e);
                const double a = (S.XS(q3) - S.XS(q1)) * (S.YS(q3) - S.YS(q1));
                area += a;
                weighted += a * S.ETAB(g, k);
            }
        }
        if (!(area > 0.0)) continue;
        const double E = weighted / area;
        if (lowest.point == 0 || E < lowest.modulus) lowest = SectionModulus{E, k};
    }
    return lowest;
}

double lateralJointEffect(double k, double THK, double E, const JointFace& face) {
    if (!(E > 0.0) || !(face.area > 0.0)) return 0.0;
    double lever = 0.0;  // A d c / I of both bending directions
    if (face.inertiaY > 0.0) lever += face.area * face.offsetZ * face.fibreZ / face.inertiaY;
    if (face.inertiaZ > 0.0) lever += face.area * face.offsetY * face.fibreY / face.inertiaZ;
    return std::abs(k * THK / E) * lever;
}

std::vector<LowStrength> lowJointStrengths(const ModelStore& S, double fraction) {
    std::vector<LowStrength> found;
    // Without a positive normal stiffness the springs stay linear and never
    // yield, so nothing can freeze.
    if (!(S.PKN > 0.0)) return found;
    const std::vector<int> owner = nodeLifts(S);
    for (int g = 1; g <= S.NGRP; ++g) {
        const int springs = static_cast<int>(std::count(owner.begin() + 1, owner.end(), g));
        if (springs == 0) continue;  // every corner takes a lower lift's strength
        LowStrength w;
        w.group = g;
        w.springs = springs;
        // Step n uses the strength of time point n + 1: time point 1 is
        // never used.  Walk backwards, keeping the largest later strength.
        double later = 0.0;
        int laterPoint = 0;
        for (int k = S.NTIM; k >= 2; --k) {
            const double R = S.QTAB(g, k);
            if (later > 0.0 && R < fraction * later) {
                if (w.points == 0 || R < w.lowest) w.lowest = R;
                if (w.points == 0) w.lastPoint = k;
                w.firstPoint = k;
                w.laterPoint = laterPoint;  // the largest later strength grows backwards
                w.later = later;
                ++w.points;
            }
            if (R > later) {
                later = R;
                laterPoint = k;
            }
        }
        if (w.points > 0) found.push_back(w);
    }
    return found;
}

std::vector<std::string> conventionWarnings(const ModelStore& S, const std::string& base) {
    std::vector<std::string> out;
    const JointFace face = jointFace(S);
    const SectionModulus E = lowestSectionModulus(S);
    const double effect = lateralJointEffect(JOINT_LATERAL_STIFFNESS, S.THK, E.modulus, face);
    if (effect >= LATERAL_EFFECT_LIMIT) out.push_back(lateralWarning(S, base, face, E, effect));
    for (const LowStrength& w : lowJointStrengths(S, LOW_STRENGTH_FRACTION))
        out.push_back(strengthWarning(S, base, w));
    return out;
}

void warnConventions(const ModelStore& S, const std::string& base) {
    for (const std::string& w : conventionWarnings(S, base)) std::fprintf(stderr, "%s\n", w.c_str());
    std::fflush(stderr);
}

}  // namespace ts
