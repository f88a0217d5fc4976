#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "beam/beam.hpp"
#include "beam_models.hpp"
#include "io/fatal.hpp"
#include "solve/tie.hpp"
#include "steel/bond.hpp"

namespace ts {
namespace {

using namespace beam_test;

// A unit cube host (nodes 1..8) with one bar along x through it (A = node 9
// at x = 0, B = node 10 at x = 1, off the axis of the beam), the host's face
// of the given code tied to beam node 12 at the face centre.
struct TiedBar {
    std::unique_ptr<ModelStore> S = makeStore();
    static constexpr int A = 9, BN = 10, B = 12, REC = 2, NDOF = 42;
    int code;

    TiedBar(int tieCode, int barTie, bool tied = true) : code(tieCode) {
        ModelStore& s = *S;
        s.NNODE = 8;
        s.NSNODE = 2;
        s.NBNODE = 2;
        s.NEL = 1;
        s.NSEL = 1;
        s.NDOF = NDOF;
        s.ISTEEL = 1;
        identityPositions(s);
        boxElement(s, 1, 0, 0.0, 0.0, 0.0);
        s.EMOD(1) = 2.0;
        s.PRAT(1) = 0.2;
        setNode(s, A, 0.0, 0.3, 0.6);
        setNode(s, BN, 1.0, 0.3, 0.6);
        s.ICON(1, REC) = A;
        s.ICON(2, REC) = BN;
        s.IHOST(1) = 1;
        s.ISSURF(1) = barTie;
        s.ESTL(1) = 200.0;
        s.ASTL(1) = 0.02;
        s.SLIP1(1) = 0.6;
        s.ALPB(1) = 0.4;
        s.TAUMX(1) = 3.0;
        const double xf = code == 1 ? 0.0 : 1.0;
        setNode(s, 11, xf - 1.0, 0.5, 0.5);
        setNode(s, B, xf, 0.5, 0.5);
        if (tied) {
            tieElement(s, 1, code, B);
            s.IDN(tiedEnd()) = 1;
        }
    }
    // The bar node on the tied face.
    int tiedEnd() const { return code == 1 ? A : BN; }
    int beamDof(int j) const { return beamDof0(*S, B) + j; }
    double dyA() const { return S->CY(A) - S->CY(B); }
    double dzA() const { return S->CZ(A) - S->CZ(B); }
    // The reduced dofs: host dofs other than the slaved face x, the six bar
    // dofs, and u, thy, thz of the beam node.
    std::vector<int> reduced() const {
        std::vector<int> r;
        for (int d = 1; d <= 24; ++d)
            if (!(d % 3 == 1 && S->IDN((d + 2) / 3) != 0)) r.push_back(d);
        for (int d = 25; d <= 30; ++d) r.push_back(d);
        r.insert(r.end(), {beamDof(1), beamDof(5), beamDof(6)});
        return r;
    }
};

void expectZeroMatrix(const ModelStore& S, int n) {
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) ASSERT_EQ(S.GK(i, j), 0.0) << i << "," << j;
}

class HostCode : public ::testing::TestWithParam<int> {};

TEST_P(HostCode, TIETRSMovesTheTiedBarEndWithTheSection) {
    TiedBar m(GetParam(), GetParam());
    setNode(*m.S, TiedBar::BN, 1.0, 0.7, 0.2);  // B's lever arms must not be used
    Mat<double, 29, 30> TT2;
    TT2.fill(5.0);  // must be cleared
    TIETRS(*m.S, 1, TiedBar::B, TiedBar::REC, TT2);
    Vec<double, 29> r;
    for (int i = 1; i <= 29; ++i) r(i) = 0.07 * i - 0.002 * i * i;
    auto d = [&](int col) {
        double t = 0.0;
        for (int i = 1; i <= 29; ++i) t += TT2(i, col) * r(i);
        return t;
    };
    // Host columns as the element tie, with the beam rows at 27..29.
    int next = 0;
    for (int col = 1; col <= 24; ++col) {
        const int n = (col + 2) / 3;
        const double expected = col % 3 == 1 && m.S->IDN(n) != 0
                                    ? sectionX(*m.S, n, TiedBar::B, r(27), r(28), r(29))
                                    : r(++next);
        EXPECT_NEAR(d(col), expected, 1e-15) << col;
    }
    // Bar columns keep their own dof; the tied end's x also follows the
    // section with the lever arms of node A.
    const int c = GetParam() == 1 ? 25 : 28;
    const double section = r(27) + r(28) * m.dzA() - r(29) * m.dyA();
    for (int col = 25; col <= 30; ++col)
        EXPECT_NEAR(d(col), r(col - 4) + (col == c ? section : 0.0), 1e-15) << col;
}

TEST_P(HostCode, TBONDIsTheBondMatrixUnderTheTie) {
    TiedBar tied(GetParam(), 0);
    TiedBar free(GetParam(), 0, false);
    TBOND(*tied.S, 1, TiedBar::B);
    BOmat(*free.S);
    const ModelStore& T = *tied.S;
    const int u = tied.beamDof(1), thy = tied.beamDof(5), thz = tied.beamDof(6);
    const int tiedEnd = 3 * tied.tiedEnd() - 2;
    auto shape = [&](int dof) {
        Vec<double, 30> v;
        if (dof <= 30) {
            v(dof) = 1.0;
            return v;
        }
        const double su = dof == u, sy = dof == thy, sz = dof == thz;
        for (int n = 1; n <= 8; ++n)
            if (T.IDN(n) != 0) v(3 * n - 2) = sectionX(T, n, TiedBar::B, su, sy, sz);
        // The tied end's own x-dof stays in the list; the section adds to it
        // with the lever arms of A.
        v(tiedEnd) = sectionX(T, TiedBar::A, TiedBar::B, su, sy, sz);
        return v;
    };
    const std::vector<int> red = tied.reduced();
    for (int i : red)
        for (int j : red)
            EXPECT_NEAR(T.GK(i, j), gkForm(*free.S, shape(i), shape(j), 30), 1e-11)
                << i << "," << j;
}

TEST_P(HostCode, TiedBarEndAddsTheBarsAxialStiffness) {
    const int code = GetParam();
    TiedBar bondOnly(code, 0);
    TiedBar withAxial(code, code);
    TBOND(*bondOnly.S, 1, TiedBar::B);
    TBOND(*withAxial.S, 1, TiedBar::B);
    // k_a times the square of the bar's elongation x_B - x_A, where the tied
    // end moves by its own dof plus the section.
    const double ka = 200.0 * 0.02 / 1.0;
    Vec<double, TiedBar::NDOF> w;
    w(25) = -1.0;
    w(28) = 1.0;
    const double s = code == 1 ? -1.0 : 1.0;
    w(withAxial.beamDof(1)) = s;
    w(withAxial.beamDof(5)) = s * withAxial.dzA();
    w(withAxial.beamDof(6)) = -s * withAxial.dyA();
    for (int i = 1; i <= TiedBar::NDOF; ++i)
        for (int j = 1; j <= TiedBar::NDOF; ++j)
            EXPECT_NEAR(withAxial.S->GK(i, j) - bondOnly.S->GK(i, j), ka * w(i) * w(j), 1e-11)
                << i << "," << j;
}

TEST_P(HostCode, RigidTranslationThroughTheTieCarriesNoForce) {
    TiedBar m(GetParam(), GetParam());
    TBOND(*m.S, 1, TiedBar::B);
    Vec<double, TiedBar::NDOF> U;
    for (int n = 1; n <= 10; ++n)
        if (m.S->IDN(n) == 0) U(3 * n - 2) = 1.0;  // the tied ones follow u
    U(m.beamDof(1)) = 1.0;
    for (int i = 1; i <= TiedBar::NDOF; ++i) {
        double f = 0.0;
        for (int j = 1; j <= TiedBar::NDOF; ++j) f += m.S->GK(i, j) * U(j);
        EXPECT_NEAR(f, 0.0, 1e-11) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, HostCode, ::testing::Values(1, 2));

TEST(TBOND, BarsHostedElsewhereAddNothing) {
    TiedBar m(1, 1);
    m.S->IHOST(1) = 2;
    TBOND(*m.S, 1, TiedBar::B);
    expectZeroMatrix(*m.S, TiedBar::NDOF);
}

TEST(TBOND, STIFTAddsTheBondOfHostedBarsOnlyWithSteel) {
    TiedBar all(1, 1), solidOnly(1, 1), bondOnly(1, 1);
    solidOnly.S->ISTEEL = 0;
    STIFT(*solidOnly.S);
    STIFT(*all.S);
    TBOND(*bondOnly.S, 1, TiedBar::B);
    bool barDofsTouched = false;
    for (int i = 1; i <= TiedBar::NDOF; ++i) {
        for (int j = 1; j <= TiedBar::NDOF; ++j) {
            EXPECT_NEAR(all.S->GK(i, j), solidOnly.S->GK(i, j) + bondOnly.S->GK(i, j), 1e-11);
            if (i > 24 && i <= 30 && solidOnly.S->GK(i, j) != 0.0) barDofsTouched = true;
        }
    }
    EXPECT_FALSE(barDofsTouched);  // without steel the bar is not seen at all
}

TEST(TBOND, MissingHostStopsTheRun) {
    TiedBar m(1, 1);
    m.S->IHOST(1) = 0;
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the record goes to the console (stdout)
            TBOND(*m.S, 0, TiedBar::B);
        },
        ::testing::ExitedWithCode(EXIT_STOPPED), "II1=0 IN SUB.BOmat");
}

}  // namespace
}  // namespace ts
