// Lifts and placement as the extra results see them, on a hand-made section:
// two elements side by side in lift 1 and one above them in lift 2.
//
//   7 --- 8          lift 2: element 3 (nodes 4 5 8 7)
//   |  3  |
//   4 --- 5 --- 6    lift 1: elements 1 (1 2 5 4) and 2 (2 3 6 5)
//   |  1  |  2  |
//   1 --- 2 --- 3
#include <gtest/gtest.h>

#include "results/step_view.hpp"

namespace {

using namespace ts;

std::unique_ptr<ModelStore> section() {
    auto S = makeStore();
    S->NPT = 8;
    S->NGRP = 2;
    const int kon[3][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}};
    for (int k = 1; k <= 3; ++k)
        for (int i = 1; i <= 4; ++i) S->KON(i, k) = kon[k - 1][i - 1];
    S->IGFST(1) = 1;
    S->IGLST(1) = 2;
    S->IGFST(2) = 3;
    S->IGLST(2) = 3;
    // three bars: two in lift 1 (two bar-count records), one in lift 2
    S->NSS = 3;
    S->NBREC(1) = 2;
    S->NBG(1, 1) = 1;
    S->NBG(2, 1) = 1;
    S->NBREC(2) = 1;
    S->NBG(1, 2) = 1;
    S->IPLC(1) = 1;
    S->IPLC(2) = 4;  // placed at time point 4: from the end of step 3 on
    return S;
}

TEST(Lifts, ASharedNodeBelongsToTheLowestLiftAndBarsFollowTheirCounts) {
    const auto S = section();
    const results::Lifts L = results::findLifts(*S);
    const int node[] = {0, 1, 1, 1, 1, 1, 1, 2, 2};
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(L.ofNode[static_cast<std::size_t>(j)], node[j]) << "node " << j;
    EXPECT_EQ(L.ofElement[1], 1);
    EXPECT_EQ(L.ofElement[2], 1);
    EXPECT_EQ(L.ofElement[3], 2);
    EXPECT_EQ(L.ofBar[1], 1);
    EXPECT_EQ(L.ofBar[2], 1);
    EXPECT_EQ(L.ofBar[3], 2);
}

TEST(Lifts, ALiftIsPlacedOnceItsTimePointEndsAStep) {
    auto S = section();
    for (auto [step, placed] : {std::pair{1, false}, std::pair{2, false}, std::pair{3, true}, std::pair{4, true}}) {
        S->ITS = step;
        EXPECT_TRUE(results::isPlaced(*S, 1));
        EXPECT_EQ(results::isPlaced(*S, 2), placed) << "step " << step;
    }
}

}  // namespace
