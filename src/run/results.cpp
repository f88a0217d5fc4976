#include "run/results.hpp"

#include <vector>

namespace ts {

namespace {

void writeBlock(io::OutputFile& out, double time, const std::vector<io::Value>& values) {
    out.write("F10.3", {time});
    out.write("7E12.3", values);  // no values: one empty line
    out.flush();
}

}  // namespace

void WRRES(const ModelStore& S, FileSet& F) {
    std::vector<io::Value> v;
    // axial displacements of the top solid layer, sign reversed
    for (int i = 1; i <= S.NPT; ++i) {
        const int n = S.NLAY * S.NPT + i;
        v.emplace_back(-S.UDOF(3 * (n - 1) + 1));
    }
    writeBlock(*F.dis, S.TIME, v);

    v.clear();
    for (int i = 1; i <= S.NPAIR; ++i) v.emplace_back(S.PSIG(i, 1));
    writeBlock(*F.scs, S.TIME, v);

    v.clear();
    for (int i = 1; i <= S.NSS; ++i) v.emplace_back(S.RSLTC((S.NLAY - 1) * S.NSS + i, KIND_BAR));
    writeBlock(*F.sss, S.TIME, v);
}

}  // namespace ts
