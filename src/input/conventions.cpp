// Checks of the modelling conventions after the input stage (see the header).
#include "input/conventions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "input/section_mesh.hpp"
#include "io/fatal.hpp"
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

// The typing-slip warnings, each field named once.
class TypoList {
public:
    void add(const io::InputFile& file, const io::FieldRead& r, const std::string& what, const std::string& why) {
        const std::string at = r.where(file.name());
        if (!said_.insert(at).second) return;
        const std::string text = r.text.empty() ? "(blank)" : "\"" + r.text + "\"";
        out_.push_back("WARNING in " + at + ": " + what + " " + text + " reads as " + general(r.value) + ", " + why);
    }
    std::vector<std::string> take() { return std::move(out_); }

private:
    std::vector<std::string> out_;
    std::set<std::string> said_;
};

std::string modulusRange() {
    return "outside " + general(MODULUS_LOW) + " ... " + general(MODULUS_HIGH) +
           " (MPa, the unit of the strengths); a number of another field or another unit?";
}

// A length against the section's size: beyond SIZE_RATIO times it, or
// non-zero and below its inverse.
std::string sizeSlip(double v, double size) {
    const double a = std::abs(v);
    if (a > SIZE_RATIO * size)
        return "more than " + general(SIZE_RATIO) + " times the section's size " + general(size) +
               " (its larger side); a number of another field or another unit?";
    if (a > 0.0 && a < size / SIZE_RATIO)
        return "less than 1/" + general(SIZE_RATIO) + " of the section's size " + general(size) +
               " (its larger side); a number of another field or another unit?";
    return {};
}

void expansionSlips(const ModelStore& S, const io::InputFile& cpi, TypoList& list) {
    const io::FieldRead* r = cpi.whereRead(&S.ALPHA0);
    if (r == nullptr || (S.ALPHA0 >= EXPANSION_LOW && S.ALPHA0 <= EXPANSION_HIGH)) return;
    list.add(cpi, *r, "the expansion coefficient ALPHA0",
             "outside " + general(EXPANSION_LOW) + " ... " + general(EXPANSION_HIGH) +
                 " per degree, where concrete and steel lie; a number of another field or another unit?");
}

void lengthSlips(const ModelStore& S, const FileSet& F, TypoList& list) {
    const JointFace face = jointFace(S);
    const double size = std::max(face.extentY, face.extentZ);
    if (!(size > 0.0) || !std::isfinite(size)) return;
    if (F.par) {
        const io::FieldRead* r = F.par->whereRead(&S.THK);
        if (r != nullptr) {
            const std::string why = sizeSlip(S.THK, size);
            if (!why.empty()) list.add(*F.par, *r, "the member length THK", why);
        }
    }
    if (F.cm) {
        // XS in columns 11-20, YS in 21-30 of the node's line
        for (int i = 1; i <= S.NPT; ++i) {
            const double xy[2] = {S.XS(i), S.YS(i)};
            for (int c = 0; c < 2; ++c) {
                const std::string why = sizeSlip(xy[c], size);
                if (why.empty()) continue;
                io::FieldRead r;
                r.line = input::sectionNodeLine(i);
                r.col = 10 + 10 * static_cast<std::size_t>(c);
                r.width = 10;
                r.text = F.cm->fieldText(r.line, r.col, r.width);
                r.value = xy[c];
                list.add(*F.cm, r, std::string(c == 0 ? "the coordinate XS(" : "the coordinate YS(") +
                                       std::to_string(i) + ")", why);
            }
        }
    }
    if (F.bar) {
        for (int b = 1; b <= S.NSS; ++b) {
            const std::pair<const double*, const char*> xy[2] = {{&S.BX(b), "the bar position BX("},
                                                                 {&S.BY(b), "the bar position BY("}};
            for (const auto& [p, name] : xy) {
                const io::FieldRead* r = F.bar->whereRead(p);
                if (r == nullptr) continue;
                const std::string why = sizeSlip(*p, size);
                if (!why.empty()) list.add(*F.bar, *r, name + std::to_string(b) + ")", why);
            }
        }
    }
}

void modulusSlips(const ModelStore& S, const io::InputFile& cpi, TypoList& list) {
    if (S.NSS > 0) {
        const io::FieldRead* r = cpi.whereRead(&S.ES);
        if (r != nullptr && !(S.ES >= MODULUS_LOW && S.ES <= MODULUS_HIGH))
            list.add(cpi, *r, "the bars' modulus ES", modulusRange());
    }
    for (int g = 1; g <= S.NGRP; ++g) {
        const int placed = std::max(S.IPLC(g), 1);
        double earlier = 0.0, largest = 0.0;
        int earlierPoint = 0, largestPoint = 0;
        for (int k = 1; k <= S.NTIM; ++k) {
            const double E = S.ETAB(g, k);
            const io::FieldRead* r = cpi.whereRead(&S.ETAB(g, k));
            const std::string name = "the modulus ETAB(" + std::to_string(g) + ", " + std::to_string(k) + ")";
            if (r != nullptr && k >= placed && earlier > 0.0 && E < MODULUS_DROP * earlier) {
                list.add(cpi, *r, name,
                         "although lift " + std::to_string(g) + " was placed at time point " + std::to_string(placed) +
                             " and had a modulus of " + general(earlier) + " at time point " +
                             std::to_string(earlierPoint) +
                             (E == 0.0 ? " (0 stands for a lift not yet placed, and is used as 0.001)"
                                       : " (a modulus does not fall with age)"));
            } else if (r != nullptr && E > MODULUS_HIGH) {
                list.add(cpi, *r, name, modulusRange());
            }
            if (k >= placed && E > earlier) {
                earlier = E;
                earlierPoint = k;
            }
            if (E > largest) {
                largest = E;
                largestPoint = k;
            }
        }
        // a whole table below the range: another unit (GPa?)
        if (largest > 0.0 && largest < MODULUS_LOW) {
            if (const io::FieldRead* r = cpi.whereRead(&S.ETAB(g, largestPoint)))
                list.add(cpi, *r, "the largest modulus of lift " + std::to_string(g) + ", ETAB(" +
                                      std::to_string(g) + ", " + std::to_string(largestPoint) + "),",
                         modulusRange());
        }
    }
}

// Values of io::HUGE_READ or more in any field but a joint strength.
void hugeSlips(const ModelStore& S, const FileSet& F, TypoList& list) {
    std::unordered_set<const double*> strengths;
    for (int g = 1; g <= S.NGRP; ++g) {
        for (int k = 1; k <= S.NTIM; ++k) {
            strengths.insert(&S.QTAB(g, k));
        }
    }
    for (const io::InputFile* f : {F.cpi.get(), F.cm.get(), F.bar.get(), F.par.get()}) {
        if (f == nullptr) continue;
        for (const io::FieldRead& r : f->hugeValues()) {
            if (strengths.count(r.target) != 0) continue;
            list.add(*f, r, "the field",
                     "a magnitude of " + general(io::HUGE_READ) +
                         " or more, which no length, modulus, time or temperature of a member has "
                         "(only a joint strength without limit is written so)");
        }
    }
}

}  // namespace

std::vector<std::string> typoWarnings(const ModelStore& S, const FileSet& F) {
    TypoList list;
    if (F.cpi) {
        expansionSlips(S, *F.cpi, list);
        modulusSlips(S, *F.cpi, list);
    }
    lengthSlips(S, F, list);
    hugeSlips(S, F, list);
    return list.take();
}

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

void warnConventions(const ModelStore& S, const FileSet& F) {
    for (const std::string& w : typoWarnings(S, F)) warn(w);
    warnConventions(S, F.base);
}

void warnConventions(const ModelStore& S, const std::string& base) {
    for (const std::string& w : conventionWarnings(S, base)) std::fprintf(stderr, "%s\n", w.c_str());
    std::fflush(stderr);
}

}  // namespace ts
