// The section mesh (".cm"), bar (".bar") and extrusion (".par") files.
//
// Some rules of these files can only be checked while they are read: the
// element numbers and group numbers of the section mesh are not kept (only the
// group ranges built from them are), and the ranges of the extrusion file say
// where values are written.  The section mesh records are read by the reader
// that every program of the section shares (section_mesh.hpp), with this
// program's rules.  Those are checked here, before anything is
// stored by them; everything that stays in the store is checked afterwards by
// checkInput.
#include <string>

#include "input/input_errors.hpp"
#include "input/input_rules.hpp"
#include "input/rdinp.hpp"
#include "input/section_mesh.hpp"

namespace ts {

using input::at;
using input::reject;
using input::requireCapacity;

void readSectionMesh(ModelStore& S, io::InputFile& cm) {
    input::SectionMeshRules rules;
    // NPT replaces the parameter file's count, which already sized the
    // temperature history: the two must agree.
    const int nptParameters = S.NPT;
    rules.counts = [&](const io::InputFile& f, int npt, int nelc) {
        S.NELC = nelc;
        requireCapacity(f, "NPT", npt, S.SIZE.sectionNodes, "section nodes");
        requireCapacity(f, "NELC", S.NELC, S.SIZE.sectionElements, "section elements");
        input::checkElementCount(S, f);
        if (npt != nptParameters) {
            reject(at(f), "NPT = " + std::to_string(npt) +
                              " section nodes, but the parameter file gives NPT = " +
                              std::to_string(nptParameters) + " temperatures per time point");
        }
        S.NPT = npt;
    };
    rules.element = [&](const io::InputFile& f, const input::SectionMesh& m, int k, const input::SectionElement& e) {
        const int n = e.number;
        const int g = e.group;
        if (g < 1 || g > S.SIZE.groups) {
            reject(at(f), "element " + std::to_string(n) + " has group " + std::to_string(g) +
                              ", outside 1.." + std::to_string(S.SIZE.groups));
        }
        input::checkElementGroup(S, f, n, g);
        if (n != k) {
            reject(at(f), "element record " + std::to_string(k) + " holds element number " +
                              std::to_string(n) + "; elements must be numbered 1..NELC (" +
                              std::to_string(S.NELC) + ") in record order");
        }
        const int prev = k == 1 ? 1 : m.element.back().group;
        if (g < prev) {
            reject(at(f), "element " + std::to_string(n) + " of group " + std::to_string(g) +
                              " follows an element of group " + std::to_string(prev) +
                              "; elements must be listed group by group in increasing group order");
        }
    };
    const input::SectionMesh m = input::readSectionMeshRecords(cm, rules);

    for (int i = 1; i <= S.NPT; ++i) {
        S.XS(i) = m.XS[static_cast<std::size_t>(i - 1)];
        S.YS(i) = m.YS[static_cast<std::size_t>(i - 1)];
    }
    // Group ranges from the element records, numbered 1..NELC in group
    // order (checked above).  A group without elements keeps IGFST..IGLST as
    // this algorithm leaves them (0..0 for a leading empty group, n..n-1
    // between two groups): every loop over a range starts at max(1, IGFST),
    // so such a range visits nothing.
    int prev = 1;
    for (int k = 1; k <= S.NELC; ++k) {
        const input::SectionElement& e = m.element[static_cast<std::size_t>(k - 1)];
        for (int c = 1; c <= 4; ++c) S.KON(c, k) = e.corner[static_cast<std::size_t>(c - 1)];
        const int g = e.group;
        if (k == 1) S.IGFST(g) = k;
        if (g != prev) {
            S.IGLST(prev) = k - 1;
            S.IGFST(g) = k;
        }
        if (k == S.NELC) S.IGLST(g) = k;
        prev = g;
    }
}

void readBarFile(ModelStore& S, io::InputFile& bar) {
    // NSS comes from the parameter file, where its capacity was checked; a
    // direct caller gets the same protection here.
    requireCapacity(bar, "NSS", S.NSS, S.SIZE.bars, "bars");
    bar.setBlock("bar b on line b (5X,3F10.3), NSS = " + std::to_string(S.NSS) + " bars");
    for (int b = 1; b <= S.NSS; ++b) {
        bar.read("5X,3F10.3", {&S.BX(b), &S.BY(b), &S.BA(b)});
        input::checkBar(S, bar, b);
    }
    bar.setBlock("");
}

void readExtrusionFile(ModelStore& S, io::InputFile& par) {
    par.read("F10.3,I10", {&S.THK, &S.NLAY});
    input::checkLength(S, par);
    par.read("I10", {&S.ITMAX});
    input::checkPassLimit(S, par);
    par.readList({&S.PKN, &S.PCD1, &S.PCD2});
    input::checkJointConstants(S, par);

    // Poisson's ratio ranges, until one reaches NGRP.  Each range is checked
    // as a whole before it sets anything; an empty range (g1 > g2) sets nothing.
    par.setBlock("the Poisson's ratio ranges g1, g2 (2I5) and ratio (F10.3), until g2 >= NGRP = " +
                 std::to_string(S.NGRP));
    Vec<int> nuLine;  // where the ratio of each group was set
    nuLine.resize(S.SIZE.groups);
    int g2 = 0;
    do {
        int g1 = 0;
        double nu = 0.0;
        par.read("2I5", {&g1, &g2});
        const std::string range = at(par);
        par.read("F10.3", {&nu});
        if (g1 <= g2 && (g1 < 1 || g2 > S.SIZE.groups)) {
            reject(range, "group range " + std::to_string(g1) + ".." + std::to_string(g2) +
                              " reaches outside the groups 1.." + std::to_string(S.SIZE.groups));
        }
        for (int g = g1; g <= g2; ++g) {
            S.PRG(g) = nu;
            nuLine(g) = par.lineNumber();
        }
    } while (g2 < S.NGRP);
    input::checkPoisson(S, par, nuLine);

    // Bar property ranges, until one reaches NSS.  Bar b of layer L is bar
    // element s = (L-1)*NSS + b, also for b beyond NSS (it then lands on a bar
    // of a later layer, as the numbering implies); an s outside the bar
    // element capacity is rejected before it is written.
    par.setBlock("the bar ranges b1, b2 (2I5) and properties (6F10.3), until b2 >= NSS = " +
                 std::to_string(S.NSS));
    int b2 = 0;
    const int firstRangeLine = par.lineNumber() + 1;
    do {
        int b1 = 0;
        double p[6] = {};
        par.read("2I5", {&b1, &b2});
        const std::string range = at(par);
        par.read("6F10.3", {&p[0], &p[1], &p[2], &p[3], &p[4], &p[5]});
        if (b1 <= b2 && (b1 < 1 || b2 > S.SIZE.bars)) {
            reject(range, "bar range " + std::to_string(b1) + ".." + std::to_string(b2) +
                              " reaches outside the bars 1.." + std::to_string(S.SIZE.bars));
        }
        // Without bars every layer writes the same elements s = b: one pass
        // does it, however large NLAY is.
        const int layers = (S.NSS == 0 && S.NLAY > 1) ? 1 : S.NLAY;
        for (int L = 1; L <= layers; ++L) {
            for (int b = b1; b <= b2; ++b) {
                const long long s = static_cast<long long>(L - 1) * S.NSS + b;
                if (s < 1 || s > S.SIZE.bars) {
                    reject(range, "bar " + std::to_string(b) + " in layer " + std::to_string(L) +
                                      " is bar element (L-1)*NSS+b = " + std::to_string(s) +
                                      ", outside the bar elements 1.." + std::to_string(S.SIZE.bars));
                }
                const int e = static_cast<int>(s);
                S.FYBAR(b) = p[0];
                S.SLIP1(e) = p[1];
                S.TAUMX(e) = p[2];
                S.ALPB(e) = p[3];
                S.RSLP2(e) = p[4];
                S.RSLP3(e) = p[5];
                S.BONDLINE(e) = par.lineNumber();
            }
        }
    } while (b2 < S.NSS);
    input::checkBarProperties(S, par, firstRangeLine);
    par.setBlock("");
}

}  // namespace ts
