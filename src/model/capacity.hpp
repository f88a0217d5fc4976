#pragma once
// Capacities of the model store.
//
// The store is sized at run time from the input's counts (ModelSize), never
// below the fixed capacities of earlier versions (MX...): an input within those
// behaves exactly as it always did, also in what it may leave unused (bar
// property ranges beyond NSS, group numbers beyond NGRP).  A store made
// without counts (the unit tests' stores) has exactly the old capacities and
// the dense global matrix.
//
// What limits a model now is what the written files can hold: node and
// element numbers are written in five-digit fields (".ele", the log's element
// table), the counts of the section and of the time points as well (".cm",
// ".cpi", ".tpe").  And memory: the store as sized must fit the memory limit.
#include <string>

namespace ts {

inline constexpr int MXNODE = 1000;   // nodes of all families together
inline constexpr int MXREC = 1000;    // connectivity records of all families together
// Degrees of freedom and equations: 1000 nodes of which two are 6-dof beam
// nodes give 3 * 998 + 12 = 3006, so every model within the node capacity fits.
inline constexpr int MXDOF = 3006;
inline constexpr int MXSECN = 1000;   // cross-section nodes (and temperatures per time point)
inline constexpr int MXSECE = 1000;   // cross-section elements
inline constexpr int MXBAR = 1000;    // bars, and bar elements
inline constexpr int MXGRP = 10;      // placement groups
inline constexpr int MXBREC = 20;     // bar-count records per group
inline constexpr int MXTIM = 500;     // time points
inline constexpr int MXKIND = 8;      // result kinds of the envelope tables
// The result kinds of the bar tables RSLT, RSLTC and their envelopes: the
// bar's strain and stress; the slips and bond stresses along the bar and
// across it (two components) at the first bond point, then at the second.
inline constexpr int KIND_BAR = 2;
inline constexpr int KIND_BOND_POINT1 = 3;  // 3, 4, 5
inline constexpr int KIND_BOND_POINT2 = 6;  // 6, 7, 8
inline constexpr int MXNAME = 70;     // characters of the base name

// Largest number a five-digit field holds: node and element numbers, the
// counts of section nodes and elements, bars, groups and time points.
inline constexpr int MAX_FIELD_NUMBER = 99999;
// Memory the model store may take, in MB (the factors of the sparse
// solution come on top and grow with the model as well).
inline constexpr long long MAX_STORE_MB = 4096;

// Sizes of the arrays of one store; every one at least its old capacity.
struct ModelSize {
    int nodes = MXNODE;          // nodes of all families together
    int records = MXREC;         // connectivity records
    int dofs = MXDOF;            // degrees of freedom (and equations)
    int sectionNodes = MXSECN;   // cross-section nodes
    int sectionElements = MXSECE;
    int bars = MXBAR;            // bars of the section and bar elements
    int groups = MXGRP;          // placement groups
    int barRecords = MXBREC;     // bar-count records per group
    int times = MXTIM;           // time points
    bool denseMatrix = true;     // the dense global matrix GK (dofs x dofs)
};

// The counts a model is sized from, as its input files give them.
struct ModelCounts {
    long long NPT = 0, NELC = 0, NSS = 0, NGRP = 0, NTIM = 0, NLAY = 0, IELS = 0, NBRECMAX = 0;
};

// Model nodes, records, solid elements and dofs of the counts.
long long modelNodes(const ModelCounts& c);
long long modelRecords(const ModelCounts& c);
long long modelSolids(const ModelCounts& c);
long long modelDofs(const ModelCounts& c);

// The sizes of a store for the counts (each at least its old capacity).
ModelSize sizeFor(const ModelCounts& c, bool denseMatrix);
// Memory of a store of these sizes, in MB.
long long storeMegabytes(const ModelSize& z);
// The first limit the counts break: the input file whose counts break it
// (".cpi", ".cm" or ".par") and a sentence naming the count and the limit.
// Empty when the counts are within every limit.
struct LimitBreach {
    std::string file;
    std::string what;
};
LimitBreach limitBroken(const ModelCounts& c);

}  // namespace ts
