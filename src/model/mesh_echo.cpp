#include <vector>

#include "io/records.hpp"
#include "model/step_model.hpp"

namespace ts {

namespace {

using io::Value;
using V = long long;

void writeSummary(const ModelStore& S, io::OutputFile& pra) {
    pra.write("10I7", {V(S.NSTEP), V(S.NNODE), V(S.NEL), V(S.NSNODE), V(S.NSEL), V(S.NBNODE),
                       V(S.NBEL), V(S.NSS), V(S.NPT), V(S.NLAY)});
    for (int e = 1; e <= S.NEL + S.NSEL + S.NBEL; ++e) {
        std::vector<Value> rec;
        for (int a = 1; a <= 8; ++a) rec.emplace_back(V(S.ICON(a, e)));
        pra.write("8I8", rec);
    }
    // Pair entries 1..NSS: the count that readers of this file rely on.
    for (int j = 1; j <= S.NSS; ++j) pra.write("2I8", {V(S.NPR(1, j)), V(S.NPR(2, j))});
}

void writeNodeTable(const ModelStore& S, io::OutputFile& log, io::OutputFile& nod) {
    log.write("1X,'NODE    COOD X    COOD Y    COOD Z   IBX IBY IBZ  IDN'", {});
    for (int n = 1; n <= S.NNODE; ++n) {
        // A node number of five digits takes the leading blank: "I5" writes
        // what "1X,I4" writes up to 9999 and goes on to 99999.
        const bool wide = n > 9999;
        log.write(wide ? "I5,3F10.3,3(3X,I2),3X,I3" : "1X,I4,3F10.3,3(3X,I2),3X,I3",
                  {V(n), S.CX(n), S.CY(n), S.CZ(n), V(S.IB(1, n)), V(S.IB(2, n)), V(S.IB(3, n)), V(S.IDN(n))});
        nod.write(wide ? "I5,3F10.3" : "1X,I4,3F10.3", {V(n), S.CX(n), S.CY(n), S.CZ(n)});
    }
}

void writeElementTable(const ModelStore& S, io::OutputFile& log, io::OutputFile& ele) {
    log.write("1X,'ELM. No.                                           SURF No.   BEAM No.'", {});
    for (int e = 1; e <= S.NEL; ++e) {
        std::vector<Value> rec{V(e)};
        for (int a = 1; a <= 8; ++a) rec.emplace_back(V(S.ICON(a, e)));
        ele.write("1X,I5,3X,8I5", rec);
        rec.emplace_back(V(S.ISURF(e)));
        rec.emplace_back(V(S.IBEAM(e)));
        log.write("1X,I5,3X,8I5,7X,I3,5X,I5", rec);
    }
}

void writeSteelTables(const ModelStore& S, io::OutputFile& log) {
    log.write("1X,'Steel Node        SX        SY        SZ  IBX IBY IBZ  IDN'", {});
    for (int s = 1; s <= S.NSNODE; ++s) {
        const int n = S.NNODE + s;
        log.write("5X,I5,3F10.3,3(2X,I2),3X,I3", {V(s), S.CX(n), S.CY(n), S.CZ(n), V(S.IB(1, n)),
                                                 V(S.IB(2, n)), V(S.IB(3, n)), V(S.IDN(n))});
    }
    log.write("1X,'Steel Elem.            Include Elem    SURF No.      AREA'", {});
    for (int s = 1; s <= S.NSEL; ++s) {
        const int e = S.NEL + s;
        log.write("5X,I6,2I6,5X,I8,6X,I6,F10.3", {V(s), V(S.ICON(1, e)), V(S.ICON(2, e)),
                                                 V(S.IHOST(s)), V(S.ISSURF(s)), S.ASTL(s)});
    }
}

void writeBeamTables(const ModelStore& S, io::OutputFile& log) {
    log.write("1X,'BEAM NODE        BX        BY        BZ  IBX  IBY  IBZ IBSX IBSY IBSZ'", {});
    for (int b = 1; b <= S.NBNODE; ++b) {
        const int n = S.NNODE + S.NSNODE + b;
        std::vector<Value> rec{V(b), S.CX(n), S.CY(n), S.CZ(n)};
        for (int i = 1; i <= 6; ++i) rec.emplace_back(V(S.IB(i, n)));
        log.write("I9,3F10.3,6I5", rec);
    }
    log.write("1X,'BEAM Elem.            '", {});
    for (int b = 1; b <= S.NBEL; ++b) {
        const int e = S.NEL + S.NSEL + b;
        log.write("I10,2I6", {V(b), V(S.ICON(1, e)), V(S.ICON(2, e))});
    }
}

}  // namespace

void writeMeshEcho(const ModelStore& S, FileSet& F) {
    writeSummary(S, *F.pra);
    writeNodeTable(S, *F.log, *F.nod);
    writeElementTable(S, *F.log, *F.ele);
    if (S.ISTEEL == 1) writeSteelTables(S, *F.log);
    if (S.IBMFAM == 1) writeBeamTables(S, *F.log);
}

}  // namespace ts
