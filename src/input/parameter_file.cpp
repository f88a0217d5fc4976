// The analysis parameter and history file (".cpi").  It carries more than
// this program needs: whole blocks are skipped by their line counts, and the
// nodal temperatures of every time point are copied on the fly into the
// temperature history file that the step loop reads back.
#include <string>
#include <vector>

#include "input/input_errors.hpp"
#include "input/input_rules.hpp"
#include "input/rdinp.hpp"

namespace ts {

using input::placedBy;
using input::requireCapacity;
using input::skipLines;

namespace {

// One header count in columns 23-27.
int readCount(io::InputFile& cpi) {
    int v = 0;
    cpi.read("22X,I5", {&v});
    return v;
}

// The temperatures of one time point go through a buffer sized for the
// largest section; NPT was checked against that size when it was read.
void copyTemperatures(ModelStore& S, io::InputFile& cpi, io::OutputFile& tpe, Vec<double>& TBUF, int k) {
    cpi.skip(1);
    // A non-positive NPT means a block without lines, in the file read and
    // in the file written.
    if (S.NPT <= 0) return;
    std::vector<io::Target> into;
    std::vector<io::Value> out;
    into.reserve(static_cast<std::size_t>(S.NPT));
    for (int i = 1; i <= S.NPT; ++i) into.emplace_back(&TBUF(i));
    const int firstLine = cpi.lineNumber() + 1;
    // checked as they are read (checkTemperatures): no record of each is kept
    cpi.rememberReads(false);
    cpi.read("10F8.2", into);
    cpi.rememberReads(true);
    input::checkTemperatures(S, cpi, TBUF, k, firstLine);
    out.reserve(static_cast<std::size_t>(S.NPT));
    for (int i = 1; i <= S.NPT; ++i) out.emplace_back(TBUF(i));
    tpe.write("10F8.2", out);
}

}  // namespace

void readHistoryHeader(ModelStore& S, io::InputFile& tpe) {
    tpe.read("I5,F10.3,I5", {&S.NSTEP, &S.TIME, &S.NTP});
}

void readHistoryTemperatures(io::InputFile& tpe, int NTP, Vec<double>& T) {
    std::vector<io::Target> targets;
    for (int i = 1; i <= NTP; ++i) targets.emplace_back(&T(i));
    tpe.rememberReads(false);  // the program's own file, read back every step
    tpe.read("10F8.2", targets);
}

void readParameterFile(ModelStore& S, io::InputFile& cpi, io::OutputFile& tpe) {
    cpi.skip(4);  // title lines
    S.SPAN = {};

    S.NPT = readCount(cpi);
    requireCapacity(cpi, "NPT", S.NPT, S.SIZE.sectionNodes, "section nodes (temperatures per time point)");
    S.NELH = readCount(cpi);
    S.NSS = readCount(cpi);
    requireCapacity(cpi, "NSS", S.NSS, S.SIZE.bars, "bars");
    S.NSKP = readCount(cpi);
    readCount(cpi);  // read, not used
    S.NGRP = readCount(cpi);
    requireCapacity(cpi, "NGRP", S.NGRP, S.SIZE.groups, "placement groups");
    readCount(cpi);  // read, not used
    readCount(cpi);  // read, not used
    S.NTIM = readCount(cpi);
    requireCapacity(cpi, "NTIM", S.NTIM, S.SIZE.times, "time points");
    input::checkHeaderCounts(S, cpi);

    cpi.read("22X,F10.3", {&S.ALPHA0});
    cpi.skip(2);
    cpi.read("22X,F10.3", {&S.ES});
    input::checkBarModulus(S, cpi);
    cpi.skip(4);

    // node, element and bar blocks, each followed by three separator lines
    skipLines(cpi, S.NPT);
    cpi.skip(3);
    skipLines(cpi, S.NELH);
    cpi.skip(3);
    skipLines(cpi, S.NSS);
    cpi.skip(3);

    // group records: skipped-line count, bar-count records, placement time point
    cpi.setBlock("the group records NSKG, NBREC, IPLC; " + placedBy(S, 18));
    for (int g = 1; g <= S.NGRP; ++g) {
        cpi.read("25X,2I5,10X,I5", {&S.NSKG(g), &S.NBREC(g), &S.IPLC(g)});
        requireCapacity(cpi, "NBREC(" + std::to_string(g) + ")", S.NBREC(g), S.SIZE.barRecords,
                        "bar-count records per group");
        input::checkGroupRecord(S, cpi, g);
    }
    for (int g = 1; g <= S.NGRP; ++g) {
        cpi.skip(2);
        skipLines(cpi, S.NSKG(g));
    }
    cpi.skip(3);
    skipLines(cpi, S.NSKP);

    // bar counts of each group
    cpi.setBlock("the bar counts NBG of each group; " + placedBy(S, 22));
    const int firstBarCount = cpi.lineNumber() + 3;
    for (int g = 1; g <= S.NGRP; ++g) {
        cpi.skip(2);
        for (int j = 1; j <= S.NBREC(g); ++j) cpi.read("10X,I5", {&S.NBG(j, g)});
    }
    input::checkBarCounts(S, cpi, firstBarCount);
    cpi.skip(3);

    cpi.setBlock("the time points TIMES(1..NTIM); " + placedBy(S, 24));
    for (int k = 1; k <= S.NTIM; ++k) {
        cpi.read("5X,F10.3", {&S.TIMES(k)});
        input::checkTimePoint(S, cpi, k);
    }
    cpi.skip(2);

    // Temperature history: the header, then one block per time point, copied
    // while the blocks are read.
    tpe.write("I5,F10.3,I5", {static_cast<long long>(S.NTIM - 1), S.TIMES(1),
                              static_cast<long long>(S.NPT)});
    cpi.setBlock("the temperatures of each time point (10F8.2); " + placedBy(S, 24));
    Vec<double> TBUF;
    TBUF.resize(S.SIZE.sectionNodes);
    for (int k = 1; k <= S.NTIM; ++k) copyTemperatures(S, cpi, tpe, TBUF, k);
    cpi.skip(2);

    // first and second values of the paired tables
    cpi.setBlock("the tables PTAB, QTAB (joint strength) of each group; " + placedBy(S, 28));
    Vec<int> qFirstLine;
    qFirstLine.resize(S.SIZE.groups);
    for (int g = 1; g <= S.NGRP; ++g) {
        cpi.skip(2);
        qFirstLine(g) = cpi.lineNumber() + 1;
        for (int k = 1; k <= S.NTIM; ++k) cpi.read("5X,2F10.3", {&S.PTAB(g, k), &S.QTAB(g, k)});
    }
    cpi.skip(2);

    // Young's modulus of the solid
    cpi.setBlock("the tables ETAB (Young's modulus) of each group; " + placedBy(S, 30));
    for (int g = 1; g <= S.NGRP; ++g) {
        cpi.skip(2);
        for (int k = 1; k <= S.NTIM; ++k) {
            cpi.read("5X,F10.3", {&S.ETAB(g, k)});
            input::checkModulus(S, cpi, g, k);
        }
    }
    input::checkJointStrengths(S, cpi, qFirstLine);
    cpi.skip(3);

    // axial and bending load factors; nothing after them is read
    cpi.setBlock("the load factors SPRA, SPRB of each group; " + placedBy(S, 32));
    for (int g = 1; g <= S.NGRP; ++g) cpi.read("5X,2F10.3", {&S.SPRA(g), &S.SPRB(g)});
    cpi.setBlock("");
}

}  // namespace ts
