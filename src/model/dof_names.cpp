#include "model/dof_names.hpp"

#include <string>

#include "model/section.hpp"

namespace ts {

namespace {

std::string num(long long v) { return std::to_string(v); }

// The placed lifts (IPLC <= ITS + 1, as the step model places them) whose
// elements have section node j as a corner: "lift 1" or "lifts 1, 2".
std::string liftsAt(const ModelStore& S, int j) {
    std::string list;
    int count = 0;
    for (int g = 1; g <= S.NGRP; ++g) {
        if (S.IPLC(g) > S.ITS + 1) continue;
        bool holds = false;
        for (int k = groupFirst(S, g); k <= groupLast(S, g) && !holds; ++k)
            for (int c = 1; c <= 4; ++c) holds = holds || S.KON(c, k) == j;
        if (!holds) continue;
        list += (count++ > 0 ? ", " : "") + num(g);
    }
    if (count == 0) return "in no placed lift";
    return (count == 1 ? "in lift " : "in lifts ") + list;
}

}  // namespace

int dofOfEquation(const ModelStore& S, int e) {
    for (int c = 1; c <= S.NDOF; ++c)
        if (S.IEQ(c) == e) return c;
    return 0;
}

std::string describeDof(const ModelStore& S, int c) {
    const char* const motion[6] = {"axial displacement", "displacement along the section's first axis",
                                         "displacement along the section's second axis", "axial rotation",
                                         "rotation about the section's first axis",
                                         "rotation about the section's second axis"};
    const int solidAndSteel = 3 * (S.NNODE + S.NSNODE);
    if (c < 1 || c > S.NDOF) return "degree of freedom " + num(c);
    if (c > solidAndSteel) {
        const int b = (c - solidAndSteel - 1) / 6 + 1, m = (c - solidAndSteel - 1) % 6;
        return std::string("the ") + motion[m] + " of beam node " + num(b) +
               " (the beam that carries the section's stiffness)";
    }
    const int n = (c - 1) / 3 + 1;
    const std::string what = std::string("the ") + motion[(c - 1) % 3] + " of node " + num(n);
    if (n > S.NNODE) {
        if (S.NSS < 1) return what;
        const int s = n - S.NNODE, b = (s - 1) % S.NSS + 1, level = (s - 1) / S.NSS + 1;
        return what + " (bar " + num(b) + " at level " + num(level) + " of " + num(S.NLAY + 1) + ")";
    }
    if (S.NPT < 1) return what;  // a model not extruded from a section
    const int j = (n - 1) % S.NPT + 1, level = (n - 1) / S.NPT + 1;
    const std::string where = level <= S.NLAY + 1
                                  ? "at level " + num(level) + " of " + num(S.NLAY + 1) + " along the member"
                                  : "on the fixed copy of the top face";
    return what + " (section node " + num(j) + " " + where + ", " + liftsAt(S, j) + ")";
}

}  // namespace ts
