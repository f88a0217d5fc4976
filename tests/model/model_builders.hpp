#pragma once
// Small cross-sections and runs built directly in a store, as the input stage
// would leave them, and the files STEPMD writes to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/records.hpp"
#include "support/console_capture.hpp"
#include "support/temp_dir.hpp"
#include "model/file_set.hpp"
#include "model/store.hpp"

namespace ts::model_test {

using test_support::console;
using test_support::stdoutOnStderr;

// Section nodes on the grid xs x ys, numbered row by row (first row at ys[0]);
// section elements row by row with corners counter-clockwise from the lower
// left: (i, r), (i + 1, r), (i + 1, r + 1), (i, r + 1).  Also the first node
// layer (CY, CZ), which the section routines read.
inline void sectionGrid(ModelStore& S, const std::vector<double>& xs, const std::vector<double>& ys) {
    const int nx = static_cast<int>(xs.size()) - 1, ny = static_cast<int>(ys.size()) - 1;
    auto node = [&](int i, int r) { return 1 + i + (nx + 1) * r; };
    S.NPT = (nx + 1) * (ny + 1);
    for (int r = 0; r <= ny; ++r)
        for (int i = 0; i <= nx; ++i) {
            S.XS(node(i, r)) = xs[i];
            S.YS(node(i, r)) = ys[r];
            S.CY(node(i, r)) = xs[i];
            S.CZ(node(i, r)) = ys[r];
        }
    S.NELC = nx * ny;
    for (int r = 0; r < ny; ++r)
        for (int i = 0; i < nx; ++i) {
            const int k = 1 + i + nx * r;
            S.KON(1, k) = node(i, r);
            S.KON(2, k) = node(i + 1, r);
            S.KON(3, k) = node(i + 1, r + 1);
            S.KON(4, k) = node(i, r + 1);
        }
}

// Group g holds the section elements first..last (0, 0 for none).
inline void group(ModelStore& S, int g, int first, int last) {
    S.IGFST(g) = first;
    S.IGLST(g) = last;
}

// Input items of a run of ntim time points (times 0, 1, 2, ... days) with
// every group placed at time point 1, modulus E, Poisson's ratio 0.2, joint
// strength 5 + g, load factors 1 and no bars.  Tests change what they need.
inline void plainRun(ModelStore& S, int ngrp, int ntim, double thk, int nlay, double E = 1.0) {
    S.NGRP = ngrp;
    S.NTIM = ntim;
    S.THK = thk;
    S.NLAY = nlay;
    S.ALPHA0 = 1e-5;
    S.PKN = 100.0;
    for (int t = 1; t <= ntim; ++t) S.TIMES(t) = t - 1.0;
    for (int g = 1; g <= ngrp; ++g) {
        S.IPLC(g) = 1;
        S.PRG(g) = 0.2;
        S.SPRA(g) = 1.0;
        S.SPRB(g) = 1.0;
        for (int t = 1; t <= ntim; ++t) {
            S.ETAB(g, t) = E;
            S.QTAB(g, t) = 5.0 + g;
        }
    }
}

// The square of side 2 as one section element with KON = (1, 2, 3, 4):
// corners (0,0), (2,0), (2,2), (0,2); one group, nlay layers over thk.
inline void oneElementRun(ModelStore& S, double thk, int nlay) {
    const double xy[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    S.NPT = 4;
    S.NELC = 1;
    for (int j = 1; j <= 4; ++j) {
        S.XS(j) = xy[j - 1][0];
        S.YS(j) = xy[j - 1][1];
        S.KON(j, 1) = j;
    }
    group(S, 1, 1, 1);
    plainRun(S, 1, 3, thk, nlay);
}

// Two groups on a 2 x 2 grid of unit squares (nine section nodes): group 1 the
// lower row (elements 1, 2), group 2 the upper row (3, 4), sharing nodes
// 4, 5, 6.  Two layers of length 1.  Eight bars of area 0.1: bars 1..4 in the
// lower row (group 1, placed at time point 1), bars 5..8 in the upper row
// (group 2, placed at time point 3, counted in two records of 3 and 1).
// Group 2 has modulus 0 until its placement.
inline void twoGroupBarRun(ModelStore& S) {
    sectionGrid(S, {0.0, 1.0, 2.0}, {0.0, 1.0, 2.0});
    group(S, 1, 1, 2);
    group(S, 2, 3, 4);
    plainRun(S, 2, 5, 2.0, 2);
    S.IPLC(2) = 3;
    S.ETAB(2, 1) = S.ETAB(2, 2) = 0.0;
    for (int t = 3; t <= 5; ++t) S.ETAB(2, t) = 2.0;
    S.SPRA(1) = 0.5;
    S.SPRB(1) = 2.0;
    S.SPRA(2) = 0.8;
    S.SPRB(2) = 3.0;
    S.NBREC(1) = 1;
    S.NBG(1, 1) = 4;
    S.NBREC(2) = 2;
    S.NBG(1, 2) = 3;
    S.NBG(2, 2) = 1;
    S.NSS = 8;
    S.ES = 200.0;
    const double at[8][2] = {{0.25, 0.25}, {0.75, 0.5}, {1.25, 0.25}, {1.75, 0.75},
                             {0.25, 1.5},  {0.75, 1.25}, {1.5, 1.5},  {1.75, 1.75}};
    for (int b = 1; b <= 8; ++b) {
        S.BX(b) = at[b - 1][0];
        S.BY(b) = at[b - 1][1];
        S.BA(b) = 0.1;
        S.FYBAR(b) = 400.0;
    }
}

// The output files of a run in a fresh directory of this process: the test
// cases of one fixture run side by side, each in a process of its own.
// The folder stays for a look when the test has failed.
struct RunFiles {
    test_support::TempDir folder;
    std::filesystem::path dir;
    FileSet F;

    explicit RunFiles(const std::string& name)
        : folder("ts_model_" + name + "_", test_support::WhenFailed::Keep), dir(folder.path()) {
        F.base = (dir / "case").string();
        F.log = io::OutputFile::create(F.base + ".log");
        F.nod = io::OutputFile::create(F.base + ".nod");
        F.ele = io::OutputFile::create(F.base + ".ele");
        F.pra = io::OutputFile::create(F.base + ".pra");
    }

    // Lines written so far to the file of the extension.
    std::vector<std::string> lines(const std::string& ext) {
        for (auto* f : {F.log.get(), F.nod.get(), F.ele.get(), F.pra.get()}) f->flush();
        std::ifstream in(F.base + ext);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

}  // namespace ts::model_test
