// The input check: everything the model generation and the solver take for
// granted is verified here, once, before any model is built.  The rules that
// can only be seen while a file is read (element numbering and group order of
// the section mesh, the ranges of the extrusion file, the count of section
// nodes) are checked by the readers.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "input/input_errors.hpp"
#include "input/input_rules.hpp"
#include "input/rdinp.hpp"
#include "linalg/dense_lu.hpp"
#include "model/step_model.hpp"

namespace ts {

using input::reject;

namespace {

std::string num(long long v) { return std::to_string(v); }

void requireAtMost(const std::string& file, const std::string& item, long long value,
                   int limit, const char* unit) {
    if (value > limit) {
        reject(file, item + " = " + num(value) + " exceeds the capacity of " + num(limit) + " " +
                         unit);
    }
}

// Counts as the input gives them; each was checked when it was read, but the
// store may also have been filled by other means.
void checkCounts(const ModelStore& S, const std::string& cpi, const std::string& cm) {
    requireAtMost(cpi, "NGRP", S.NGRP, S.SIZE.groups, "placement groups");
    requireAtMost(cpi, "NTIM", S.NTIM, S.SIZE.times, "time points");
    requireAtMost(cpi, "NSS", S.NSS, S.SIZE.bars, "bars");
    for (int g = 1; g <= S.NGRP; ++g) {
        requireAtMost(cpi, "NBREC(" + num(g) + ")", S.NBREC(g), S.SIZE.barRecords,
                      "bar-count records per group");
    }
    requireAtMost(cm, "NPT", S.NPT, S.SIZE.sectionNodes, "section nodes");
    requireAtMost(cm, "NELC", S.NELC, S.SIZE.sectionElements, "section elements");
}

// Sizes of the model that the step generation builds from the input.  A
// negative count builds nothing, so it adds nothing here (a negative NLAY is
// rejected before this).
void checkModelSize(const ModelStore& S, const std::string& par) {
    const long long nlay = S.NLAY;
    const long long npt = std::max(S.NPT, 0);
    const long long nss = std::max(S.NSS, 0);
    const long long iels = S.NGRP >= 1 ? std::max(S.IGLST(S.NGRP), 0) : 0;
    const std::string from = " (NLAY = " + num(nlay) + ", NPT = " + num(npt) +
                             ", NSS = " + num(nss) + ", IELS = " + num(iels) + ")";

    // the formulas the store was sized by
    ModelCounts counts;
    counts.NLAY = nlay;
    counts.NPT = npt;
    counts.NSS = nss;
    counts.IELS = iels;
    requireAtMost(par, "model nodes (NLAY+2)*NPT + NSS*(NLAY+1) + 2" + from, modelNodes(counts), S.SIZE.nodes,
                  "nodes");
    requireAtMost(par, "connectivity records NLAY*IELS + NSS*NLAY + 1" + from, modelRecords(counts),
                  S.SIZE.records, "connectivity records");
    // Follows from the node capacity (the dofs are sized so); kept so that a
    // change of either cannot slip through.
    requireAtMost(par, "degrees of freedom 3*((NLAY+2)*NPT + NSS*(NLAY+1)) + 12" + from, modelDofs(counts),
                  S.SIZE.dofs, "degrees of freedom");
    requireAtMost(par, "bar elements NSS*NLAY" + from, nss * nlay, S.SIZE.bars, "bar elements");
}

// The line of element record k of the section mesh (block 4, after the two
// title lines, the counts and the NPT node lines).
int elementLine(const ModelStore& S, int k) { return 3 + S.NPT + k; }

// Every corner of every element record is a node of the section.
void checkNodeNumbers(const ModelStore& S, const std::string& cm) {
    for (int k = 1; k <= S.NELC; ++k) {
        for (int c = 1; c <= 4; ++c) {
            const int q = S.KON(c, k);
            if (q < 1 || q > S.NPT) {
                reject(cm + ", line " + num(elementLine(S, k)) + ", columns " + num(10 * c + 1) + "-" +
                           num(10 * c + 10),
                       "element " + num(k) + ", corner KON(" + num(c) + ") = node " + num(q) +
                           ", outside the section nodes 1..NPT (" + num(S.NPT) + ")");
            }
        }
    }
}

// The model generation reads each element as an axis-parallel rectangle
// with its corners counter-clockwise from the lower left.  A coordinate
// typed wrong breaks it as often as a node number: the message gives both,
// with the line of each corner's node.
void checkElementShapes(const ModelStore& S, const std::string& cm) {
    for (int k = 1; k <= S.NELC; ++k) {
        const int q1 = S.KON(1, k), q2 = S.KON(2, k), q3 = S.KON(3, k), q4 = S.KON(4, k);
        const bool rectangle = S.XS(q1) < S.XS(q2) && S.YS(q1) == S.YS(q2) &&   // lower side
                               S.XS(q3) == S.XS(q2) && S.YS(q3) > S.YS(q2) &&   // right side
                               S.XS(q4) == S.XS(q1) && S.YS(q4) == S.YS(q3);    // upper side
        if (!rectangle) {
            std::string corners;
            for (int q : {q1, q2, q3, q4}) {
                corners += (corners.empty() ? "" : ", ") + std::string("node ") + num(q) + " (line " + num(3 + q) +
                           ") at (" + input::show(S.XS(q)) + ", " + input::show(S.YS(q)) + ")";
            }
            reject(cm + ", line " + num(elementLine(S, k)) + ", columns 11-50",
                   "element " + num(k) + " (nodes " + num(q1) + " " + num(q2) + " " + num(q3) + " " + num(q4) +
                       ") is not an axis-parallel rectangle with its corners KON(1) lower left, KON(2) lower "
                       "right, KON(3) upper right, KON(4) upper left: " + corners);
        }
    }
}

// The first row of nodes ends at the first node whose YS differs from node
// 1's; the restraints need such a node.
void checkNodeRows(const ModelStore& S, const std::string& cm) {
    for (int j = 2; j <= S.NPT; ++j) {
        if (S.YS(j) != S.YS(1)) return;
    }
    reject(cm, "all NPT = " + num(S.NPT) +
                   " section nodes share the YS of node 1; the section needs at least two "
                   "rows of nodes");
}

// The model takes the section elements 1..IGLST(NGRP): the highest group
// must hold elements, or the model has none.
void checkModelElements(const ModelStore& S, const std::string& cm) {
    if (S.NGRP >= 1 && S.IGLST(S.NGRP) < 1) {
        reject(cm, "group NGRP = " + num(S.NGRP) +
                       " has no element; the model is built of the elements 1..IGLST(NGRP) of the section, so "
                       "the elements of the highest group must come last");
    }
}

// Every section node is a corner of an element of the model; a node of no
// element has no stiffness and makes the system singular.
void checkNodesUsed(const ModelStore& S, const std::string& cm) {
    const int iels = std::min(S.IGLST(S.NGRP), S.NELC);
    std::vector<bool> used(static_cast<std::size_t>(std::max(S.NPT, 0)) + 1, false);
    for (int k = 1; k <= iels; ++k)
        for (int c = 1; c <= 4; ++c) used[static_cast<std::size_t>(S.KON(c, k))] = true;
    for (int i = 1; i <= S.NPT; ++i) {
        if (!used[static_cast<std::size_t>(i)]) {
            reject(cm + ", line " + num(3 + i), "section node " + num(i) + " is a corner of no element of the "
                                                    "model (elements 1.." + num(iels) +
                                                    "); every node needs an element");
        }
    }
}

// The section element that holds the bar strictly inside, 0 when none does.
int hostElement(const ModelStore& S, int b, int last) {
    for (int k = 1; k <= last; ++k) {
        const int q1 = S.KON(1, k), q2 = S.KON(2, k), q3 = S.KON(3, k);
        if (S.XS(q1) < S.BX(b) && S.BX(b) < S.XS(q2) && S.YS(q2) < S.BY(b) && S.BY(b) < S.YS(q3)) return k;
    }
    return 0;
}

// Every bar lies strictly inside one of the section elements that the model
// uses (1..IELS), and in an element of its own group: bars are numbered
// group by group (NBG), and a bar placed with one lift cannot sit in the
// concrete of another.
void checkBarHosts(const ModelStore& S, const std::string& bar) {
    const int iels = S.NGRP >= 1 ? std::min(S.IGLST(S.NGRP), S.NELC) : 0;
    int b = 0;
    for (int g = 1; g <= S.NGRP; ++g) {
        for (int j = 1; j <= S.NBREC(g); ++j) {
            for (int n = 1; n <= S.NBG(j, g) && b < S.NSS; ++n) {
                ++b;
                const int k = hostElement(S, b, iels);
                const std::string where = bar + ", line " + num(b) + ", columns 6-25";
                const std::string at = "bar " + num(b) + " at (" + std::to_string(S.BX(b)) + ", " +
                                       std::to_string(S.BY(b)) + ")";
                if (k == 0) {
                    reject(where, at + " does not lie strictly inside any section element 1..IELS (" +
                                      num(iels) + ")");
                }
                if (k < S.IGFST(g) || k > S.IGLST(g)) {
                    reject(where, at + " of group " + num(g) + " (by the bar counts NBG) lies in element " +
                                      num(k) + ", which is not of group " + num(g) + " (elements " +
                                      num(S.IGFST(g)) + ".." + num(S.IGLST(g)) + ")");
                }
            }
        }
    }
}

// ------------------------------------------------ what a step's arithmetic carries
//
// A step extrudes every section element into hexahedra of sides a x b x DZ
// (the member axis runs from 1 to THK + 1), forms their stiffness, terms up
// to E times a side squared over another, and the forces of the free thermal
// strain, E ALPHA0 dT times a face, sums them over the model and factorises
// the free block.  Values that no single-value rule catches can still make
// that arithmetic fail after the first files are written: a side lost to the
// rounding of its coordinates, a stiffness or force beyond the range of a
// double.  They are refused here, from the numbers the step will form.

// Each side of a hexahedron must span at least 2^4 units of rounding of the
// coordinates it is the difference of, so that the Jacobian (diagonal, the
// half sides on it) keeps a few bits of every side.
// Below, the factorisation of the step meets a pivot that is rounding and
// stops (measured without this rule on a section of 100 x 100 elements: a
// member of 1e-15 over three layers stopped there; 1e-14 still ran).
constexpr double kSideInRoundings = 16.0;
// Its half sides are the Jacobian's pivots, a pivot below PIVOT_EPS is zero.
constexpr double kLeastSide = 2.0 * PIVOT_EPS;
// Stiffness terms and forces are summed over the model (at most 99999
// elements and bars) and meet in the factorisation: each term must leave
// that room below the largest double.
constexpr double kLargestTerm = DBL_MAX / 1.0e6;
// Quantities of the thermal load are also squared in a step (the measure of
// convergence sums squared forces): the square must leave the same room.
// Measured without this rule: an expansion coefficient of 1e150 per degree
// still ran; 1e160 ended in step 3 with a residual that is not finite.
const double kLargestSquared = std::sqrt(kLargestTerm);
// A modulus far beyond any material (MPa or N/mm2) but still carried: a term
// that even this modulus would overflow is the geometry's fault.
constexpr double kLargeModulus = 1.0e7;
// The factorisation takes a pivot below PIVOT_EPS for zero, and eliminating
// a mesh leaves pivots below the stiffness terms they start from: each term
// must keep 2^10 times the threshold.  Measured without this rule (all moduli
// of a model set to E): a bar's node in a lift of 1e-16 stopped a 200 mm
// section with terms of 3.3e-15; the beam of a 0.2 m section stopped at
// 1.6e-17 and ran at 1.6e-15; the wall example ran at 1.5e-16.
constexpr double kLeastTerm = 1024.0 * PIVOT_EPS;
// The largest result a run may write: a stress of 1e15 MPa, an opening or a
// displacement of 1e15 m.  The program takes a joint strength of 1e20 for
// "no limit" (results/, the step model), so a stress must stay well below
// it; the stresses of a step come within a few times the restrained thermal
// stress that the rule bounds.  No member comes within nine orders of it.
constexpr double kLargestResult = 1.0e15;

// Where the real at target was read ("FILE, line N, columns A-B"), or the
// fallback when the file or the read is not known.
std::string placeOf(const std::unique_ptr<io::InputFile>& f, const double* target, const std::string& fallback) {
    if (!f) return fallback;
    const io::FieldRead* r = f->whereRead(target);
    if (r == nullptr) return fallback;
    return r->where(f->name());
}

std::string sci(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
}

void checkStepArithmetic(const ModelStore& S, const FileSet& F, const std::string& cpi, const std::string& cm,
                         const std::string& par) {
    if (S.NLAY < 1 || S.NGRP < 1) return;
    const int iels = std::min(S.IGLST(S.NGRP), S.NELC);
    if (iels < 1) return;
    // the layer as the step forms it: the member axis from 1 to THK + 1
    const double ztop = S.THK + 1.0;
    const double dz = (ztop - 1.0) / S.NLAY;
    const std::string thkAt = par + ", line 1, columns 1-10";
    const std::string layers = "THK = " + input::show(S.THK) + " over NLAY = " + num(S.NLAY) + " layers";
    const std::string doubles = " that the sums of a step carry in double precision (1.8e308 at most)";

    double largest = dz;    // the largest side of the model
    double extent = 0.0;    // the largest section coordinate
    double worstTerm = 0.0;  // the largest side squared over the least, of one hexahedron
    int worstElement = 1;
    bool worstByLayer = false;  // the layer is the longest or shortest side of that hexahedron
    double largestFace = 0.0, sectionArea = 0.0, worstA = 0.0, worstB = 0.0;
    double softest = DBL_MAX;  // the least side product over the third side, of one hexahedron
    double stiffestShape = 0.0;  // the largest
    int softestElement = 1;
    bool softestByLayer = false;  // its layer is the third side: the member length is to blame
    double firstY = 0.0, firstZ = 0.0, secondY = 0.0, secondZ = 0.0;  // moments of the section's area
    for (int k = 1; k <= iels; ++k) {
        const int q1 = S.KON(1, k), q2 = S.KON(2, k), q3 = S.KON(3, k);
        const double a = S.XS(q2) - S.XS(q1), b = S.YS(q3) - S.YS(q2);
        const double lo = std::min({a, b, dz}), hi = std::max({a, b, dz});
        const double coord = std::max({std::fabs(S.XS(q1)), std::fabs(S.XS(q2)), std::fabs(S.YS(q2)),
                                       std::fabs(S.YS(q3))});
        extent = std::max(extent, coord);
        largest = std::max(largest, hi);
        // the rounding unit of the coordinates each side is the difference of
        const double unitA = DBL_EPSILON * std::max(std::fabs(S.XS(q1)), std::fabs(S.XS(q2)));
        const double unitB = DBL_EPSILON * std::max(std::fabs(S.YS(q2)), std::fabs(S.YS(q3)));
        const double unitZ = DBL_EPSILON * ztop;
        const bool layerShort = !(dz >= kSideInRoundings * unitZ && dz >= kLeastSide);
        const bool sectionShort = !(a >= kSideInRoundings * unitA && a >= kLeastSide) ||
                                  !(b >= kSideInRoundings * unitB && b >= kLeastSide);
        if (layerShort || sectionShort) {
            const std::string where =
                layerShort ? thkAt : cm + ", line " + num(3 + S.NPT + k) + ", columns 11-50";
            reject(where, "the model has hexahedra of " + sci(a) + " by " + sci(b) + " by " + sci(dz) +
                              " (section element " + num(k) + (layerShort ? ", " + layers : "") +
                              "): a side shorter than " + sci(kSideInRoundings) + " units of rounding of the " +
                              "coordinates it is the difference of (" +
                              sci(layerShort ? unitZ : std::min(unitA, unitB)) + " here; the member axis runs " +
                              "from 1 to THK + 1) is lost to rounding, and the system of the step is singular");
        }
        largestFace = std::max({largestFace, a * b, a * dz, b * dz});
        sectionArea += a * b;
        const double least = std::min({a * b / dz, a * dz / b, b * dz / a});
        stiffestShape = std::max({stiffestShape, a * b / dz, a * dz / b, b * dz / a});
        if (least < softest) {
            softest = least;
            softestElement = k;
            softestByLayer = least == a * b / dz;
        }
        const double y = 0.5 * (S.XS(q1) + S.XS(q2)), z = 0.5 * (S.YS(q2) + S.YS(q3));
        firstY += a * b * y;
        firstZ += a * b * z;
        secondY += a * b * (y * y + a * a / 12.0);
        secondZ += a * b * (z * z + b * b / 12.0);
        const double term = hi / lo * hi;
        if (term > worstTerm) {
            worstTerm = term;
            worstElement = k;
            worstByLayer = lo == dz || hi == dz;
            worstA = a;
            worstB = b;
        }
    }

    // The stiffest material of the model, E / ((1 - 2 nu)(1 + nu)) of the
    // groups (a modulus of 0 is used as 0.001); the bars count with theirs.
    const ModelStore::HistorySpan& span = S.SPAN;
    const double modulus = std::max(span.largestModulus, 0.001);
    double stiffest = S.NSS > 0 ? S.ES : 0.0;
    for (int g = 1; g <= S.NGRP; ++g) {
        const double nu = S.PRG(g);
        stiffest = std::max(stiffest, modulus / ((1.0 - 2.0 * nu) * (1.0 + nu)));
    }
    // where the largest modulus was read: the concrete's table or the bars'
    const std::string esAt = placeOf(F.cpi, &S.ES, cpi + ", line 17, columns 23-32");
    const std::string alphaAt = placeOf(F.cpi, &S.ALPHA0, cpi + ", line 14, columns 23-32");
    const std::string modulusAt = (span.largestModulus >= S.ES || S.NSS == 0)
                                      ? cpi + ", line " + num(span.modulusLine) + ", columns 6-15"
                                      : esAt;
    // stiffness terms: the hexahedra, and the beam's E A h^2 of the section
    const double section = std::max(extent, 1.0);
    const double geometry = std::max(worstTerm, section * section * section * section);
    const double stiffness = stiffest * geometry;
    if (!(stiffness <= kLargestTerm)) {
        const bool byGeometry = !(kLargeModulus * geometry <= kLargestTerm);
        const bool byLayer = worstTerm >= section * section * section * section && worstByLayer;
        const std::string where =
            byGeometry ? (byLayer ? thkAt : cm + ", line " + num(3 + S.NPT + worstElement)) : modulusAt;
        const std::string hexa = "hexahedra of " + sci(worstA) + " by " + sci(worstB) + " by " + sci(dz) +
                                 " (section element " + num(worstElement) + ")";
        const std::string why = "stiffness terms (a modulus times a side squared over another) of up to " +
                                sci(stiffness) + ", beyond the " + sci(kLargestTerm) + doubles;
        if (!byGeometry) {
            reject(where, "Young's modulus " + sci(stiffest) + " with " + hexa + " makes " + why);
        }
        reject(where, (byLayer ? layers : "section element " + num(worstElement)) + " makes " + hexa +
                          (worstTerm < section * section * section * section
                               ? " in a section of size " + sci(section) + " (its bending stiffness E A h^2)"
                               : "") +
                          ", which with Young's modulus up to " + sci(stiffest) + " give " + why);
    }

    // The load factors of the highest placed lift scale the restraint force
    // and moment of the section, and feed the residual of a step back into
    // the next: the loads grow with the largest of them beyond 1.
    double factor = 1.0;
    int factorGroup = 0;
    const double* factorField = nullptr;
    for (int g = 1; g <= S.NGRP; ++g) {
        for (const double* f : {&S.SPRA(g), &S.SPRB(g)}) {
            if (std::fabs(*f) > factor) {
                factor = std::fabs(*f);
                factorGroup = g;
                factorField = f;
            }
        }
    }
    const std::string factorAt = factorField ? placeOf(F.cpi, factorField, cpi + ", block of the load factors") : "";
    const std::string factorText =
        factorField ? std::string(factorField == &S.SPRA(factorGroup) ? "SPRA(" : "SPRB(") + num(factorGroup) +
                          ") = " + input::show(*factorField)
                    : "";

    // The forces of the free thermal strain: stress E ALPHA0 dT on a face of
    // a hexahedron, and the restraint force and moment of the whole section
    // (the moment with the section's size as its lever arm), times the load
    // factor.
    const double dT = span.any ? span.highest - span.lowest : 0.0;
    const double force =
        stiffest * std::fabs(S.ALPHA0) * dT * std::max(largestFace, sectionArea * section) * factor;
    const std::string thermal = " (Young's modulus up to " + sci(stiffest) + ", ALPHA0 = " + input::show(S.ALPHA0) +
                                ", temperatures from " + input::show(span.lowest) + " to " +
                                input::show(span.highest) + ", sides up to " + sci(largest) +
                                (factorField ? ", load factor " + factorText : "") + ")";
    if (!(force <= kLargestSquared)) {
        // the modulus is to blame when it lies beyond any material, then a
        // load factor far beyond 1
        const bool byModulus = stiffest > kLargeModulus;
        const bool byFactor = !byModulus && factor > kLargeModulus;
        reject(byModulus ? modulusAt : byFactor ? factorAt : alphaAt,
               (byModulus ? "Young's modulus " + sci(stiffest)
                          : byFactor ? "the load factor " + factorText : "ALPHA0 = " + input::show(S.ALPHA0)) +
                   " makes thermal forces (modulus x ALPHA0 x temperature difference x a face x load factor) of "
                   "up to " + sci(force) + thermal + ", beyond the " + sci(kLargestSquared) +
                   " whose squares a step forms in double precision (1.8e308 at most)");
    }

    // The joint springs hold the top face: a spring's force is PKN times its
    // area times its opening, at most the member's free expansion; its square
    // is formed like the thermal forces'.
    const double length = std::max(S.THK, section);
    const double expansion = std::fabs(S.ALPHA0) * dT * length * factor;
    const std::string pknAt = placeOf(F.par, &S.PKN, par + ", first value of the free-form list");
    if (!(S.PKN * sectionArea * std::max(expansion, 1.0) <= kLargestSquared)) {
        reject(pknAt, "PKN = " + input::show(S.PKN) + " makes joint spring forces (PKN x area x opening, the "
                      "opening up to the free expansion " + sci(expansion) + " of the member) of up to " +
                          sci(S.PKN * sectionArea * std::max(expansion, 1.0)) + " over the section's area " +
                          sci(sectionArea) + ", beyond the " + sci(kLargestSquared) +
                          " whose squares a step forms in double precision (1.8e308 at most)");
    }

    // The softest stiffness terms: the softest modulus of any step (every
    // group's ETAB from time point 2 on, 0 taken as VOID_MODULUS) times the
    // least side product over the third side of a hexahedron, or times the
    // section's area or 12 times its least second moment for the beam (of
    // unit length) that carries the section's stiffness.
    double softestModulus = DBL_MAX;
    int softG = 0, softK = 0;
    for (int g = 1; g <= S.NGRP; ++g) {
        for (int k = 2; k <= S.NTIM; ++k) {
            const double e = S.ETAB(g, k) == 0.0 ? VOID_MODULUS : S.ETAB(g, k);
            if (e < softestModulus) {
                softestModulus = e;
                softG = g;
                softK = k;
            }
        }
    }
    const double centroidY = firstY / sectionArea, centroidZ = firstZ / sectionArea;
    const double inertia = std::min(secondY - sectionArea * centroidY * centroidY,
                                    secondZ - sectionArea * centroidZ * centroidZ);
    const double beamTerm = std::min(sectionArea, 12.0 * inertia);
    const double geometryLeast = std::min(softest, beamTerm);
    // The bars: ES times an area over the layer, the stiffest and softest.
    double barLeast = DBL_MAX, barMost = 0.0;
    int barSoftest = 0, barStiffest = 0;
    for (int b = 1; b <= S.NSS; ++b) {
        if (S.ES * S.BA(b) / dz < barLeast) {
            barLeast = S.ES * S.BA(b) / dz;
            barSoftest = b;
        }
        if (S.ES * S.BA(b) / dz > barMost) {
            barMost = S.ES * S.BA(b) / dz;
            barStiffest = b;
        }
    }
    // Where solids and bars meet, a term below one unit of rounding of the
    // stiffest term added to the same equations is lost: the softest
    // concrete term must keep that much (the joint springs and the beam act
    // on equations of their own and are left out).
    double concreteStiffest = 0.0;
    for (int g = 1; g <= S.NGRP; ++g)
        concreteStiffest = std::max(concreteStiffest, modulus / ((1.0 - 2.0 * S.PRG(g)) * (1.0 + S.PRG(g))));
    const double stiffTerm = std::max(concreteStiffest * stiffestShape, barMost);
    const double leastTerm = std::max(kLeastTerm, DBL_EPSILON * stiffTerm);
    const std::string leastWhy =
        sci(leastTerm) + (leastTerm == kLeastTerm
                              ? " (1024 times the pivot threshold " + sci(PIVOT_EPS) +
                                    ") that the factorisation of a step tells from zero"
                              : ", one unit of rounding of the stiffest term " + sci(stiffTerm) +
                                    " of the solids and bars, below which it is lost when the two are summed");
    if (softG > 0 && !(softestModulus * geometryLeast >= leastTerm)) {
        const bool byHexahedron = softest <= beamTerm || softestModulus * softest < leastTerm;
        const double term = softestModulus * (byHexahedron ? softest : beamTerm);
        // a modulus of 10, as low as a material goes, would carry this
        // geometry: the modulus is to blame; else the geometry
        const bool byModulus = S.ETAB(softG, softK) != 0.0 && 10.0 * geometryLeast >= leastTerm;
        const bool byLayer = byHexahedron && softestByLayer;
        // a bar far stiffer than any concrete: its area (or ES) is to blame
        const bool byBar = barMost > concreteStiffest * stiffestShape && !byModulus;
        const std::string barAt = S.ES > kLargeModulus ? esAt
                                                        : placeOf(F.bar, &S.BA(std::max(barStiffest, 1)), F.base + ".bar");
        const std::string where =
            byModulus ? placeOf(F.cpi, &S.ETAB(softG, softK), cpi)
            : byBar   ? barAt
                      : (byHexahedron && !byLayer ? cm + ", line " + num(3 + S.NPT + softestElement) : thkAt);
        reject(where, "Young's modulus ETAB(" + num(softG) + ", " + num(softK) + ") = " +
                          input::show(S.ETAB(softG, softK)) +
                          (S.ETAB(softG, softK) != 0.0 ? "" : " (used as " + sci(VOID_MODULUS) + ")") + " times " +
                          (byHexahedron ? "the hexahedra of section element " + num(softestElement) + " (" +
                                              sci(softest) + ", a side product over the third side; " + layers + ")"
                                        : "the section's area or 12 times its second moment for the beam (" +
                                              sci(beamTerm) + ")") +
                          " makes stiffness terms of " + sci(term) + ", below the " + leastWhy);
    }
    if (S.NSS > 0 && !(barLeast >= kLeastTerm)) {
        reject(S.ES < 10.0 ? esAt : placeOf(F.bar, &S.BA(barSoftest), F.base + ".bar"),
               "ES = " + input::show(S.ES) + " times the area " + input::show(S.BA(barSoftest)) + " of bar " +
                   num(barSoftest) + " over the layer " + sci(dz) + " makes a stiffness term of " + sci(barLeast) +
                   ", below the " + sci(kLeastTerm) + " (1024 times the pivot threshold " + sci(PIVOT_EPS) +
                   ") that the factorisation of a step tells from zero");
    }
    if (S.NSS > 0 && !(barMost <= kLargestTerm)) {
        reject(esAt,
               "ES = " + input::show(S.ES) + " times a bar's area over the layer " + sci(dz) +
                   " makes a stiffness term of " + sci(barMost) + ", beyond the " + sci(kLargestTerm) + doubles);
    }

    // What the run would write: the restrained thermal stress, the opening
    // of the joint that carries it, the free expansion of the member.
    const double stress = stiffest * std::fabs(S.ALPHA0) * dT * factor;
    const double opening = stress / S.PKN;
    const std::string beyond = ", beyond the " + sci(kLargestResult) +
                               " that a run writes at most (its joint strengths of 1e20 stand for no limit)";
    if (!(stress <= kLargestResult) || !(expansion <= kLargestResult)) {
        // the factor furthest beyond what a member has is named
        const double byModulus = stiffest / 1.0e6, byExpansion = std::fabs(S.ALPHA0) / 1.0e-4;
        const double byLength = stress <= kLargestResult ? length / (1.0e4 * section) : 0.0;
        const double worst = std::max({byModulus, byExpansion, factor, byLength});
        const std::string where = worst == byLength      ? thkAt
                                  : worst == factor && factorField ? factorAt
                                  : worst == byModulus   ? modulusAt
                                                         : alphaAt;
        reject(where, (stress <= kLargestResult
                           ? "the free expansion of the member, ALPHA0 x temperature difference x length " +
                                 sci(length) + " x load factor, reaches " + sci(expansion)
                           : "the restrained thermal stress, modulus x ALPHA0 x temperature difference x load "
                             "factor, reaches " + sci(stress)) +
                          thermal + beyond);
    }
    if (!(opening <= kLargestResult)) {
        reject(pknAt, "PKN = " + input::show(S.PKN) + " lets the joint open by the restrained thermal stress " +
                          sci(stress) + " over PKN, " + sci(opening) + beyond);
    }
}

}  // namespace

void checkInput(const ModelStore& S, const FileSet& F) {
    const std::string cpi = F.base + ".cpi";
    const std::string cm = F.base + ".cm";
    const std::string bar = F.base + ".bar";
    const std::string par = F.base + ".par";

    checkCounts(S, cpi, cm);
    // NLAY = 0 passes: the step generation reports it as "ERROR 2".
    if (S.NLAY < 0) reject(par, "NLAY = " + num(S.NLAY) + " layers; NLAY must not be negative");
    checkModelSize(S, par);
    checkNodeNumbers(S, cm);
    checkNodeRows(S, cm);  // before the shapes: a single row makes every element flat
    checkElementShapes(S, cm);
    checkModelElements(S, cm);
    checkNodesUsed(S, cm);
    checkBarHosts(S, bar);
    checkStepArithmetic(S, F, cpi, cm, par);
}

}  // namespace ts
