// QSHAPE, SECPRP and BARTMP on small cross-sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/model_builders.hpp"
#include "model/section.hpp"

namespace ts::model_test {
namespace {

// The tolerance is relative for expected values above 1 in size and a flat 1e-12 below that, so an
// expected value near zero does not demand an exact match.
void expectRel(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(QShape, RectangleGivesQuarterAreaAndPointsNearTheirCorners) {
    auto S = makeStore();
    sectionGrid(*S, {1.0, 4.0}, {0.0, 0.5});  // width 3, height 0.5
    // This is 1/sqrt(3), the coordinate of the two-point Gauss rule on an element running from -1
    // to 1.
    const double g = 0.5773502691896258;
    double area = 0.0;
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        Vec<double, 4> N;
        double d = 0.0;
        QSHAPE(*S, p, 1, N, d);
        // On a rectangle the four points share the area equally, 1.5 / 4 = 0.375 each; a wrong
        // side length would show here before the sum is taken.
        expectRel(d, 3.0 * 0.5 / 4.0, "d");
        area += d;
        double sum = 0.0, y = 0.0, z = 0.0;
        for (int i = 1; i <= 4; ++i) {
            sum += N(i);
            // Weighting the corner coordinates with N gives back the place of the point, which
            // checks N without repeating its formula. For p = 1, with corner (1, 0), that is y =
            // 2.5 - 1.5 g = 1.634 and z = 0.25 - 0.25 g = 0.106.
            y += N(i) * S->CY(S->KON(i, 1));
            z += N(i) * S->CZ(S->KON(i, 1));
        }
        expectRel(sum, 1.0, "sum of N");
        // point p lies next to corner p
        const double cy = S->CY(S->KON(p, 1)), cz = S->CZ(S->KON(p, 1));
        expectRel(y, 2.5 + (cy - 2.5) * g, "y of point");
        expectRel(z, 0.25 + (cz - 0.25) * g, "z of point");
    }
    expectRel(area, 1.5, "area");
}

// One section element of side 2 with corners (0,0), (2,0), (2,2), (0,2)
// unless the case adds more.
struct SecCase {
    const char* name;
    // Fills a fresh store with what SECPRP reads; the numbers on the next line are the results
    // expected from it.
    std::function<void(ModelStore&)> setup;
    double EAS, YCS, EIS, EPS0, CRV0;
};

constexpr double ALPHA = 1e-5;

void square(ModelStore& S) {
    sectionGrid(S, {0.0, 2.0}, {0.0, 2.0});
    S.NGRP = 1;
    group(S, 1, 1, 1);
    // The group modulus is set by hand because STEPMD, which leaves it in the store in a full run,
    // is not called here.
    S.EMODG(1) = 1.0;
    S.ALPHA0 = ALPHA;
    S.ALPHS = ALPHA;
}

// A bar at (1, 2) of stiffness ES * BAE = 4.
void topBar(ModelStore& S) {
    S.NSS = 1;
    S.BX(1) = 1.0;
    S.BY(1) = 2.0;
    S.BAE(1) = 0.5;
    S.ES = 8.0;
}

TEST(Secprp, ResultantsOfSmallSections) {
    const std::vector<SecCase> cases = {
        {"square of side 2", [](ModelStore& S) { square(S); }, 4.0, 1.0, 4.0 / 3.0, 0.0, 0.0},
        {"uniform increment",
         [](ModelStore& S) {
             square(S);
             for (int j = 1; j <= 4; ++j) S.DTEMP(j) = 12.5;
         },
         4.0, 1.0, 4.0 / 3.0, ALPHA * 12.5, 0.0},
        {"increment linear in z",  // dT = 10 + 6 z: mean 16, restraint moment -6 alpha EI
         [](ModelStore& S) {
             square(S);
             // With E = 1 the moment of the free strain about the centroid is 6 alpha x 4/3 = 8
             // alpha; divided by EIS = 4/3 and with the sign reversed it gives -6 alpha.
             for (int j = 1; j <= 4; ++j) S.DTEMP(j) = 10.0 + 6.0 * S.CZ(j);
         },
         4.0, 1.0, 4.0 / 3.0, ALPHA * 16.0, -6.0 * ALPHA},
        {"two groups stacked, E = 1 below and 3 above",
         [](ModelStore& S) {
             // This must come first: it sets one group and a one-element grid, which the lines
             // below replace. Expected are EAS = 4 + 12 = 16, YCS = (4 x 1 + 12 x 3) / 16 = 2.5
             // and EIS = 4/3 + 4 x 1.5^2 + 4 + 12 x 0.5^2 = 52/3.
             square(S);
             sectionGrid(S, {0.0, 2.0}, {0.0, 2.0, 4.0});
             S.NGRP = 2;
             group(S, 1, 1, 1);
             group(S, 2, 2, 2);
             S.EMODG(2) = 3.0;
         },
         16.0, 2.5, 52.0 / 3.0, 0.0, 0.0},
        {"bar at the top, solid 10 degrees warmer than the bar",
         [](ModelStore& S) {
             square(S);
             // The bar is as stiff as the solid, 4 each, so the centroid lies midway between z = 1
             // and z = 2. EIS is 4/3 + 4 x 0.5^2 + 4 x 0.5^2 = 10/3, and the warmer solid gives
             // EPS0 = 4 x 10 alpha / 8 = 5 alpha.
             topBar(S);
             S.ISTEEL = 1;
             for (int j = 1; j <= 4; ++j) S.DTEMP(j) = 10.0;
             S.BDT(1) = 0.0;
         },
         8.0, 1.5, 10.0 / 3.0, 5.0 * ALPHA, 6.0 * ALPHA},
        {"bar listed but no steel family",
         [](ModelStore& S) {
             square(S);
             topBar(S);
             S.ISTEEL = 0;
         },
         4.0, 1.0, 4.0 / 3.0, 0.0, 0.0},
    };
    for (const SecCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto S = makeStore();
        c.setup(*S);
        SECPRP(*S);
        expectRel(S->EAS, c.EAS, "EAS");
        expectRel(S->YCS, c.YCS, "YCS");
        expectRel(S->EIS, c.EIS, "EIS");
        // These strains are of the order 1e-5 to 1e-4, for which the 1e-12 floor of expectRel
        // would be loose, hence the tighter absolute bound.
        EXPECT_NEAR(S->EPS0, c.EPS0, 1e-15) << "EPS0";
        EXPECT_NEAR(S->CRV0, c.CRV0, 1e-15) << "CRV0";
    }
}

TEST(Secprp, GroupWithoutElementsAddsNothing) {
    auto S = makeStore();
    square(*S);
    S->NGRP = 2;
    group(*S, 1, 0, 0);  // a placement group with no section element
    group(*S, 2, 1, 1);
    // The large modulus makes a stray contribution plain: one element of area 4 counted for group
    // 1 would add 4000 to an EAS of 4.
    S->EMODG(1) = 1000.0;
    S->EMODG(2) = 1.0;
    SECPRP(*S);
    expectRel(S->EAS, 4.0, "EAS");
    expectRel(S->EIS, 4.0 / 3.0, "EIS");
}

// A 4 x 3 grid of unequal rectangles: 12 section elements.
void twelveElements(ModelStore& S) {
    sectionGrid(S, {0.0, 1.0, 2.5, 3.0, 5.0}, {0.0, 0.5, 2.0, 3.0});
    // sectionGrid sets only NELC, so the element count that BARTMP reports in its log record is
    // set here.
    S.IELS = 12;
}

TEST(Bartmp, CentreBarTakesTheMeanOfItsCornersAndTheLogRecordIsWritten) {
    auto S = makeStore();
    twelveElements(*S);
    for (int j = 1; j <= S->NPT; ++j) S->DTEMP(j) = 7.0 * j - 0.1 * j * j;  // anything but bilinear
    const double bars[4][2] = {{0.5, 0.25}, {2.75, 1.25}, {4.0, 2.5}, {1.75, 2.5}};
    // Each bar sits at the centre of its host. Elements run along the rows of four, so (2.75,
    // 1.25), in the third column of the second row, belongs to 4 + 3 = 7.
    const int hosts[4] = {1, 7, 12, 10};
    S->NSS = 4;
    for (int b = 1; b <= 4; ++b) {
        S->BX(b) = bars[b - 1][0];
        S->BY(b) = bars[b - 1][1];
    }
    RunFiles files("bartmp_centre");
    BARTMP(*S, *files.F.log);
    for (int b = 1; b <= 4; ++b) {
        SCOPED_TRACE(b);
        const int k = hosts[b - 1];
        EXPECT_EQ(S->IELB(b), k);
        double mean = 0.0;
        // At the centre of a rectangle the four bilinear weights are 1/4 each, so the mean holds
        // for arbitrary corner values.
        for (int i = 1; i <= 4; ++i) mean += S->DTEMP(S->KON(i, k)) / 4.0;
        expectRel(S->BDT(b), mean, "BDT");
    }
    EXPECT_EQ(files.lines(".log"), std::vector<std::string>{"NSS,IELS=     4   12"});
}

TEST(Bartmp, ReproducesABilinearFieldAnywhereInsideAnElement) {
    auto S = makeStore();
    twelveElements(*S);
    // Constant, y, z and y z are the terms four-corner interpolation on a rectangle reproduces
    // exactly, so the field itself gives the expected values. For the bar at (1.3, 0.1) that is 3
    // - 2.6 + 0.5 + 0.0975 = 0.9975.
    auto field = [](double y, double z) { return 3.0 - 2.0 * y + 5.0 * z + 0.75 * y * z; };
    for (int j = 1; j <= S->NPT; ++j) S->DTEMP(j) = field(S->CY(j), S->CZ(j));
    // near corner q1 of element 6, near corner q3 of element 12, off-centre in 2
    const double bars[3][2] = {{1.01, 0.51}, {4.99, 2.99}, {1.3, 0.1}};
    const int hosts[3] = {6, 12, 2};
    S->NSS = 3;
    for (int b = 1; b <= 3; ++b) {
        S->BX(b) = bars[b - 1][0];
        S->BY(b) = bars[b - 1][1];
    }
    RunFiles files("bartmp_field");
    BARTMP(*S, *files.F.log);
    for (int b = 1; b <= 3; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(S->IELB(b), hosts[b - 1]);
        expectRel(S->BDT(b), field(bars[b - 1][0], bars[b - 1][1]), "BDT");
    }
    // next to a corner the bar takes nearly that corner's increment
    EXPECT_NEAR(S->BDT(1), S->DTEMP(S->KON(1, 6)), 0.1);
}

}  // namespace
}  // namespace ts::model_test
