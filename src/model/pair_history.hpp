#pragma once
// The history of the joint spring law, kept in the store by pair and
// component and handed to the law as it is (no copies in and out).

namespace ts {

// History of one joint spring (one pair, one component).
struct PairHistory {
    double dLast = 0.0;   // relative displacement of the previous evaluation (PDLST)
    double sLast = 0.0;   // stress of the previous evaluation (PFLST)
    double dMin = 0.0;    // smallest relative displacement reached (PDMIN)
    double dMax = 0.0;    // largest relative displacement reached (PDMAX)
    int yielded = 0;      // 1 once the yield opening was reached (IPYLD)
    double frozen = 0.0;  // strength recorded when it yielded (PSFRZ)
};

}  // namespace ts
