#pragma once
// Every fixed capacity of the program, in one place.  An input that needs more
// than one of these is rejected by the input check before any model is built.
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
inline constexpr int MXNAME = 70;     // characters of the base name

}  // namespace ts
