// The input check: everything the model generation and the solver take for
// granted is verified here, once, before any model is built.  The rules that
// can only be seen while a file is read (element numbering and group order of
// the section mesh, the ranges of the extrusion file, the count of section
// nodes) are checked by the readers.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "input/input_errors.hpp"
#include "input/input_rules.hpp"
#include "input/section_mesh.hpp"
#include "input/rdinp.hpp"
#include "input/step_arithmetic.hpp"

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

int elementLine(const ModelStore& S, int k) { return input::sectionElementLine(S.NPT, k); }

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
            reject(cm + ", line " + num(input::sectionNodeLine(i)), "section node " + num(i) + " is a corner of no element of the "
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
    checkStepArithmetic(S, F);
}

}  // namespace ts
