#include "model/store.hpp"

#include <algorithm>
#include <cassert>

namespace ts {

namespace {

long long atLeast0(long long v) { return std::max(v, 0LL); }

int atLeast(long long want, int old) { return static_cast<int>(std::max<long long>(want, old)); }

}  // namespace

long long modelNodes(const ModelCounts& c) {
    const long long nlay = atLeast0(c.NLAY);
    return (nlay + 2) * atLeast0(c.NPT) + atLeast0(c.NSS) * (nlay + 1) + 2;
}

long long modelSolids(const ModelCounts& c) { return atLeast0(c.NLAY) * atLeast0(c.IELS); }

long long modelRecords(const ModelCounts& c) {
    return modelSolids(c) + atLeast0(c.NSS) * atLeast0(c.NLAY) + 1;
}

long long modelDofs(const ModelCounts& c) { return 3 * (modelNodes(c) - 2) + 12; }

ModelSize sizeFor(const ModelCounts& c, bool denseMatrix) {
    ModelSize z;
    z.nodes = atLeast(modelNodes(c), MXNODE);
    z.records = atLeast(modelRecords(c), MXREC);
    z.dofs = atLeast(modelDofs(c), MXDOF);
    z.sectionNodes = atLeast(c.NPT, MXSECN);
    z.sectionElements = atLeast(c.NELC, MXSECE);
    z.bars = atLeast(std::max(atLeast0(c.NSS) * atLeast0(c.NLAY), atLeast0(c.NSS)), MXBAR);
    z.groups = atLeast(c.NGRP, MXGRP);
    z.barRecords = atLeast(c.NBRECMAX, MXBREC);
    z.times = atLeast(c.NTIM, MXTIM);
    z.denseMatrix = denseMatrix;
    return z;
}

long long storeMegabytes(const ModelSize& z) {
    // bytes per entry of each size, from the arrays that sizeStore makes
    const long long perNode = 8 * (3 + 1 + 9 + 18) + 4 * (6 + 1 + 2 + 3);
    const long long perRecord = 4 * 10 + 8 * (3 + 4 + 48 + 4);
    // 10 vectors and 5 lists by dof, and the sparse matrix: some 81 entries a
    // column of a solid mesh, each a value and a row
    const long long perDof = 8 * 10 + 4 * 5 + 81 * 12;
    const long long perBar = 8 * (16 + 8 * MXKIND) + 4 * 4;
    long long bytes = perNode * z.nodes + perRecord * z.records + perDof * z.dofs +
                      40LL * z.sectionNodes + 16LL * z.sectionElements + perBar * z.bars +
                      8LL * z.times + 24LL * z.groups * z.times + 4LL * z.barRecords * z.groups +
                      64LL * z.groups;
    if (z.denseMatrix) bytes += 8LL * z.dofs * z.dofs;
    return (bytes + (1 << 20) - 1) >> 20;
}

LimitBreach limitBroken(const ModelCounts& c) {
    const auto n = [](long long v) { return std::to_string(v); };
    const std::string field = " exceeds " + n(MAX_FIELD_NUMBER) + ", the largest number of a five-digit field";
    if (c.NPT > MAX_FIELD_NUMBER) return {".cpi", "NPT = " + n(c.NPT) + " section nodes" + field};
    if (c.NSS > MAX_FIELD_NUMBER) return {".cpi", "NSS = " + n(c.NSS) + " bars" + field};
    if (c.NGRP > MAX_FIELD_NUMBER) return {".cpi", "NGRP = " + n(c.NGRP) + " placement groups" + field};
    if (c.NTIM > MAX_FIELD_NUMBER) return {".cpi", "NTIM = " + n(c.NTIM) + " time points" + field};
    if (c.NBRECMAX > MAX_FIELD_NUMBER)
        return {".cpi", "NBREC = " + n(c.NBRECMAX) + " bar-count records of a group" + field};
    if (c.NELC > MAX_FIELD_NUMBER) return {".cm", "NELC = " + n(c.NELC) + " section elements" + field};
    const std::string from = " (NLAY = " + n(c.NLAY) + ", NPT = " + n(c.NPT) + ", NSS = " + n(c.NSS) +
                             ", IELS = " + n(c.IELS) + ")";
    if (modelNodes(c) > MAX_FIELD_NUMBER)
        return {".par", "model nodes (NLAY+2)*NPT + NSS*(NLAY+1) + 2 = " + n(modelNodes(c)) + from + field +
                            " (node numbers of the element tables)"};
    if (modelSolids(c) > MAX_FIELD_NUMBER)
        return {".par", "solid elements NLAY*IELS = " + n(modelSolids(c)) + from + field +
                            " (element numbers of the element tables)"};
    const long long mb = storeMegabytes(sizeFor(c, false));
    if (mb > MAX_STORE_MB)
        return {".par", "the model store would take " + n(mb) + " MB" + from + ", more than the limit of " +
                            n(MAX_STORE_MB) + " MB"};
    return {};
}

void sizeStore(ModelStore& S, const ModelSize& z) {
    S.SIZE = z;
    // run control and input
    S.TPRE.resize(z.sectionNodes);
    S.TNOW.resize(z.sectionNodes);
    S.NSKG.resize(z.groups);
    S.NBREC.resize(z.groups);
    S.IPLC.resize(z.groups);
    S.NBG.resize(z.barRecords, z.groups);
    S.TIMES.resize(z.times);
    S.PTAB.resize(z.groups, z.times);
    S.QTAB.resize(z.groups, z.times);
    S.ETAB.resize(z.groups, z.times);
    S.SPRA.resize(z.groups);
    S.SPRB.resize(z.groups);
    S.XS.resize(z.sectionNodes);
    S.YS.resize(z.sectionNodes);
    S.KON.resize(4, z.sectionElements);
    S.IGFST.resize(z.groups);
    S.IGLST.resize(z.groups);
    for (Vec<double>* v : {&S.BX, &S.BY, &S.BA, &S.FYBAR, &S.ALPB, &S.SLIP1, &S.RSLP2, &S.RSLP3, &S.TAUMX})
        v->resize(z.bars);
    S.BONDLINE.resize(z.bars);
    S.PRG.resize(z.groups);

    // model of the step
    for (Vec<double>* v : {&S.CX, &S.CY, &S.CZ, &S.DTEMP}) v->resize(z.nodes);
    S.ICON.resize(8, z.records);
    S.IB.resize(6, z.nodes);
    S.IDN.resize(z.nodes);
    S.ISURF.resize(z.records);
    S.IBEAM.resize(z.records);
    for (Vec<double>* v : {&S.EMOD, &S.PRAT, &S.ALPHA, &S.BEA, &S.BEIY, &S.BEIZ, &S.BEIYZ}) v->resize(z.records);
    for (Vec<int>* v : {&S.IHOST, &S.ISSURF, &S.IELB, &S.IBH}) v->resize(z.bars);
    for (Vec<double>* v : {&S.BDT, &S.FYSTL, &S.ESTL, &S.ASTL, &S.BAE, &S.ETHS, &S.EREF}) v->resize(z.bars);
    S.NPR.resize(2, z.nodes);
    for (Mat<double>* m : {&S.PSA, &S.PKA, &S.PSTR}) m->resize(3, z.nodes);
    S.FLOAD.resize(z.dofs);
    S.EMODG.resize(z.groups);
    S.NBARG.resize(z.groups);
    S.AREAJ.resize(z.sectionNodes);

    // global system and solution state
    for (Vec<int>* v : {&S.IEQ, &S.IPOS, &S.LRES, &S.LFRE, &S.IPIV}) v->resize(z.dofs);
    for (Vec<double>* v : {&S.PRESC, &S.RHS, &S.RESID, &S.FINTE, &S.DUEQ, &S.FTOT, &S.FIDOF, &S.DUDOF, &S.UDOF})
        v->resize(z.dofs);
    S.GK.resize(z.denseMatrix ? z.dofs : 0, z.denseMatrix ? z.dofs : 0);
    S.KSP = SparseStiffness{};
    S.SIG.resize(6, 8, z.records);
    S.PSIG.resize(z.nodes, 3);
    S.PHIS.resize(z.nodes, 3);
    for (Mat<double>* m : {&S.RSLT, &S.RSLTC, &S.ENVMIN, &S.ENVMNC, &S.ENVMAX, &S.ENVMXC, &S.ENVLST, &S.ENVLSC})
        m->resize(z.bars, MXKIND);
    S.BNF.resize(2, z.records);
    S.BMF.resize(2, z.records);
}

std::unique_ptr<ModelStore> makeStore(const ModelSize& z) {
    auto S = std::make_unique<ModelStore>();
    sizeStore(*S, z);
    return S;
}

std::unique_ptr<ModelStore> makeStore() { return makeStore(ModelSize{}); }

}  // namespace ts

namespace ts {

void scatterElement(ModelStore& S, const int* LM, int n, const double* K) {
    constexpr int MAXN = 64;  // the largest element matrix is 30 x 30
    assert(n <= MAXN);
    int pos[MAXN];
    for (int a = 0; a < n; ++a) pos[a] = S.IPOS(LM[a]);
    if (S.GK.empty()) {
        S.KSP.add(pos, n, K);
        return;
    }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            S.GK(pos[a], pos[b]) += K[static_cast<std::size_t>(b) * static_cast<std::size_t>(n) + static_cast<std::size_t>(a)];
}

}  // namespace ts
