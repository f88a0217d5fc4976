// NUMEQ: equation numbers, the lists of free and restrained equations and
// the positions in the global matrix.
#include <gtest/gtest.h>

#include <vector>

#include "solve/system.hpp"

namespace ts {
namespace {

void expectList(const Vec<int>& v, const std::vector<int>& expected, const char* what) {
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(v(static_cast<int>(i) + 1), expected[i]) << what << " " << i + 1;
}

TEST(Numeq, WithoutRestraintsEveryPositionIsItsEquation) {
    auto S = makeStore();
    S->NNODE = 3;
    S->NSNODE = 1;
    NUMEQ(*S);
    EXPECT_EQ(S->NDOF, 12);
    EXPECT_EQ(S->NEQ, 12);
    EXPECT_EQ(S->NRES, 0);
    EXPECT_EQ(S->NFRE, 12);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(S->IEQ(k), k);
        EXPECT_EQ(S->IPOS(k), k);
        EXPECT_EQ(S->LFRE(k), k);
    }
}

// Two solid nodes and one steel node:
//   node 1: y restrained;            dofs 1 2 3
//   node 2: z restrained, x slaved;  dofs 4 5 6 (4 eliminated, free)
//   node 3: x restrained and slaved; dofs 7 8 9 (7 eliminated, restrained)
// and one beam node (dofs 10..15) with the flags (0 1 0 1 0 1).
void mixedModel(ModelStore& S, int IBMFAM) {
    S.NNODE = 2;
    S.NSNODE = 1;
    S.NBNODE = 1;
    S.IBMFAM = IBMFAM;
    S.IB(2, 1) = 1;
    S.IB(3, 2) = 1;
    S.IDN(2) = 1;
    S.IB(1, 3) = 1;
    S.IDN(3) = 1;
    const int beam[6] = {0, 1, 0, 1, 0, 1};
    for (int m = 1; m <= 6; ++m) S.IB(m, 4) = beam[m - 1];
}

TEST(Numeq, SlavedXDofsGetNoEquationAndGoBeyondTheSystem) {
    auto S = makeStore();
    mixedModel(*S, 0);  // the beam node is not numbered
    NUMEQ(*S);
    EXPECT_EQ(S->NEQ, 7);
    EXPECT_EQ(S->NRES, 2);
    EXPECT_EQ(S->NFRE, 5);
    expectList(S->IEQ, {1, 2, 3, 0, 4, 5, 0, 6, 7, 0, 0, 0, 0, 0, 0}, "IEQ");
    expectList(S->LFRE, {1, 3, 4, 6, 7}, "LFRE");
    expectList(S->LRES, {2, 5}, "LRES");
    // free dofs 1 3 (4) 5 8 9, then restrained 2 6 (7); eliminated past NEQ
    expectList(S->IPOS, {1, 6, 2, 8, 3, 7, 9, 4, 5}, "IPOS");
}

TEST(Numeq, BeamDofsAreNumberedAfterTheTranslationsAndNeverEliminated) {
    auto S = makeStore();
    mixedModel(*S, 1);
    NUMEQ(*S);
    EXPECT_EQ(S->NDOF, 15);
    EXPECT_EQ(S->NEQ, 13);
    EXPECT_EQ(S->NRES, 5);
    EXPECT_EQ(S->NFRE, 8);
    expectList(S->IEQ, {1, 2, 3, 0, 4, 5, 0, 6, 7, 8, 9, 10, 11, 12, 13}, "IEQ");
    expectList(S->LFRE, {1, 3, 4, 6, 7, 8, 10, 12}, "LFRE");
    expectList(S->LRES, {2, 5, 9, 11, 13}, "LRES");
    expectList(S->IPOS, {1, 9, 2, 14, 3, 10, 15, 4, 5, 6, 11, 7, 12, 8, 13}, "IPOS");
    // free equation LFRE(j) sits at j, restrained LRES(i) at NFRE + i
    for (int k = 1; k <= 15; ++k) {
        const int q = S->IEQ(k);
        if (q == 0) continue;
        for (int j = 1; j <= S->NFRE; ++j) {
            if (S->LFRE(j) == q) {
                EXPECT_EQ(S->IPOS(k), j) << k;
            }
        }
        for (int i = 1; i <= S->NRES; ++i) {
            if (S->LRES(i) == q) {
                EXPECT_EQ(S->IPOS(k), S->NFRE + i) << k;
            }
        }
    }
}

}  // namespace
}  // namespace ts
