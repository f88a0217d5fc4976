// STEPMD: the three-dimensional model of a step from the section, the bars,
// the groups and the step's temperatures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "model/model_builders.hpp"
#include "model/step_model.hpp"

namespace ts::model_test {
namespace {

constexpr double ABSENT_MODULUS = 0.10000000149011612;  // 0.1 in single precision

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The value printed after "ipnst=" (the only such record of the step).
int printedIpnst(const std::string& out) {
    std::smatch m;
    EXPECT_EQ(countOf(out, "ipnst="), 1) << out;
    if (!std::regex_search(out, m, std::regex("ipnst= *([0-9]+)"))) return -1;
    return std::stoi(m[1]);
}

class OneElement : public ::testing::Test {
protected:
    void SetUp() override {
        oneElementRun(*S, 4.0, 1);
        S->SPRA(1) = 0.5;
        S->SPRB(1) = 2.0;
        S->ITS = 1;
        for (int j = 1; j <= 4; ++j) S->TNOW(j) = 10.0 + 6.0 * S->YS(j);  // linear in z
        console([&] { STEPMD(*S, files.F); });
    }
    std::unique_ptr<ModelStore> S = makeStore();
    RunFiles files{"one_element"};
};

TEST_F(OneElement, CountsNodesAndTheSingleSolid) {
    EXPECT_EQ(S->TIME, 1.0);
    EXPECT_EQ(S->NSTEP, 2);
    EXPECT_EQ(S->NNODE, 12);
    EXPECT_EQ(S->IELS, 1);
    EXPECT_EQ(S->NEL, 1);
    EXPECT_EQ(S->NSNODE, 0);
    EXPECT_EQ(S->NSEL, 0);
    EXPECT_EQ(S->NBNODE, 2);
    EXPECT_EQ(S->NBEL, 1);
    EXPECT_EQ(S->NPAIR, 4);
    EXPECT_EQ(S->ISTEEL, 0);
    EXPECT_EQ(S->IPAIR, 1);
    EXPECT_EQ(S->IBMFAM, 1);
    EXPECT_EQ(S->ITHERM, 1);
    const std::array<int, 8> icon{1, 5, 6, 2, 4, 8, 7, 3};
    for (int a = 1; a <= 8; ++a) EXPECT_EQ(S->ICON(a, 1), icon[a - 1]) << a;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const int j = (n - 1) % 4 + 1;
        EXPECT_EQ(S->CX(n), n <= 4 ? 1.0 : 5.0);
        EXPECT_EQ(S->CY(n), S->XS(j));
        EXPECT_EQ(S->CZ(n), S->YS(j));
    }
    EXPECT_EQ(S->EMOD(1), 1.0);
    EXPECT_EQ(S->PRAT(1), 0.2);
    EXPECT_EQ(S->ALPHA(1), 1e-5);
}

TEST_F(OneElement, RestrainsTheExtraLayerAndTheRigidModes) {
    // x y z per solid node: node 1 fixed laterally, node 2 (the end of the
    // first row) in z, the extra layer 9..12 completely.
    const int ib[12][3] = {{0, 1, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                           {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    for (int n = 1; n <= 12; ++n)
        for (int m = 1; m <= 3; ++m) EXPECT_EQ(S->IB(m, n), ib[n - 1][m - 1]) << n << "," << m;
    EXPECT_EQ(S->KROW, 2);
    const std::array<int, 6> beam1{0, 1, 0, 1, 0, 1}, beam2{0, 1, 1, 1, 0, 1};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(S->IB(i, 13), beam1[i - 1]) << i;
        EXPECT_EQ(S->IB(i, 14), beam2[i - 1]) << i;
    }
}

TEST_F(OneElement, TiesTheFirstLayerToTheBeamAtTheCentroid) {
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(S->IDN(n), n <= 4 ? 1 : 0) << n;
    EXPECT_EQ(S->ISURF(1), 1);
    EXPECT_EQ(S->IBEAM(1), 14);
    EXPECT_EQ(S->ICON(1, 2), 13);
    EXPECT_EQ(S->ICON(2, 2), 14);
    EXPECT_EQ(S->CX(13), 0.0);
    EXPECT_EQ(S->CX(14), 1.0);
    for (int n : {13, 14}) {
        EXPECT_EQ(S->CY(n), 0.0);
        EXPECT_DOUBLE_EQ(S->CZ(n), 1.0);  // YCS
    }
    EXPECT_DOUBLE_EQ(S->BEA(1), 4.0);
    EXPECT_DOUBLE_EQ(S->BEIY(1), 4.0 / 3.0);
    EXPECT_EQ(S->BEIZ(1), 0.0);
    EXPECT_EQ(S->BEIYZ(1), 0.0);
}

TEST_F(OneElement, LoadsSitAtTheBeamEndDofsWithoutBars) {
    // dT = 10 + 6 z: EPS0 = 16 alpha, CRV0 = -6 alpha; factors 0.5 and 2
    const int axial = 3 * 12 + 7, moment = 3 * 12 + 11;
    EXPECT_EQ(S->LDOF(1), axial);
    EXPECT_EQ(S->LDOF(2), moment);
    EXPECT_EQ(S->LFAC(1), 0.5);
    EXPECT_EQ(S->LFAC(2), 2.0);
    EXPECT_NEAR(S->FLOAD(axial), 0.5 * 4.0 * 16e-5, 1e-17);
    EXPECT_NEAR(S->FLOAD(moment), -(2.0 * (4.0 / 3.0) * -6e-5), 1e-17);
    for (int k = 1; k <= MXDOF; ++k) {
        if (k != axial && k != moment) {
            ASSERT_EQ(S->FLOAD(k), 0.0) << k;
        }
    }
    // the increments of both solid layers; the extra layer gets none
    for (int n = 1; n <= 12; ++n)
        EXPECT_DOUBLE_EQ(S->DTEMP(n), n <= 8 ? S->TNOW((n - 1) % 4 + 1) : 0.0) << n;
}

TEST_F(OneElement, JoinsTheTopLayerToTheExtraLayer) {
    for (int j = 1; j <= 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(S->NPR(1, j), 8 + j);
        EXPECT_EQ(S->NPR(2, j), 4 + j);
        for (int c = 1; c <= 3; ++c) EXPECT_DOUBLE_EQ(S->PSA(c, j), 1.0);  // a quarter of 2 x 2
        EXPECT_EQ(S->PKA(1, j), 100.0);
        EXPECT_EQ(S->PKA(2, j), 1.0);
        EXPECT_EQ(S->PKA(3, j), 1.0);
        EXPECT_EQ(S->PSTR(1, j), 6.0);  // QTAB(1, 2)
        EXPECT_EQ(S->PSTR(2, j), 1e20);
        EXPECT_EQ(S->PSTR(3, j), 1e20);
    }
}

TEST(Stepmd, LayersOfALongMemberEveryStep) {
    auto S = makeStore();
    oneElementRun(*S, 10.0, 5);
    RunFiles files("five_layers");
    const std::array<double, 7> layerX{1.0, 3.0, 5.0, 7.0, 9.0, 11.0, 11.0};
    for (int its = 1; its <= 2; ++its) {
        SCOPED_TRACE(its);
        S->ITS = its;
        console([&] { STEPMD(*S, files.F); });
        EXPECT_EQ(S->NNODE, 28);
        EXPECT_EQ(S->NEL, 5);
        EXPECT_EQ(S->THK, 10.0);  // the member length stays as read
        for (int i = 1; i <= 7; ++i)
            for (int j = 1; j <= 4; ++j) EXPECT_DOUBLE_EQ(S->CX((i - 1) * 4 + j), layerX[i - 1]) << i;
        // the top solid element reaches the sixth layer; the extra layer has none
        EXPECT_EQ(S->ICON(2, 5), 21);
        EXPECT_EQ(S->NPR(1, 1), 25);
        EXPECT_EQ(S->NPR(2, 1), 21);
    }
}

class TwoGroups : public ::testing::Test {
protected:
    void SetUp() override { twoGroupBarRun(*S); }

    // Runs step its and returns the value printed after "ipnst=".
    int step(int its) {
        S->ITS = its;
        return printedIpnst(console([&] { STEPMD(*S, files.F); }));
    }

    // Bars 1..4 present, bars 5..8 present or still absent, in both layers.
    void expectBars(bool secondGroupPresent) {
        for (int L = 1; L <= 2; ++L)
            for (int b = 1; b <= 8; ++b) {
                SCOPED_TRACE(testing::Message() << "layer " << L << " bar " << b);
                const int s = (L - 1) * 8 + b;
                const bool present = b <= 4 || secondGroupPresent;
                EXPECT_EQ(S->ESTL(s), present ? 200.0 : ABSENT_MODULUS);
                EXPECT_EQ(S->ASTL(s), present ? 0.1 : 1e-6);
                EXPECT_EQ(S->FYSTL(s), 400.0);
            }
    }

    std::unique_ptr<ModelStore> S = makeStore();
    RunFiles files{"two_groups"};
};

TEST_F(TwoGroups, BarsOfALaterGroupCountOneStepLate) {
    EXPECT_EQ(step(1), 4);
    EXPECT_EQ(S->NACT, 1);
    expectBars(false);
    EXPECT_EQ(S->LFAC(1), 0.5);
    EXPECT_EQ(S->LFAC(2), 2.0);

    // group 2 is placed at the end of step 2, but its bars wait a step
    EXPECT_EQ(step(2), 4);
    EXPECT_EQ(S->NACT, 2);
    expectBars(false);
    EXPECT_EQ(S->IPNST, 8);
    EXPECT_EQ(S->LFAC(1), 0.8);
    EXPECT_EQ(S->LFAC(2), 3.0);

    EXPECT_EQ(step(3), 8);
    expectBars(true);
}

TEST_F(TwoGroups, GroupModulusZeroBecomesAThousandth) {
    step(1);  // ETAB(2, 2) = 0: group 2 not yet placed
    for (int e : {1, 2, 5, 6}) EXPECT_EQ(S->EMOD(e), 1.0) << e;
    for (int e : {3, 4, 7, 8}) EXPECT_EQ(S->EMOD(e), 0.001) << e;
    EXPECT_EQ(S->EMODG(2), 0.001);
    step(2);
    for (int e : {3, 4, 7, 8}) EXPECT_EQ(S->EMOD(e), 2.0) << e;
}

TEST_F(TwoGroups, SharedCornersTakeTheStrengthOfTheLowerGroup) {
    S->QTAB(1, 2) = 6.5;
    S->QTAB(2, 2) = 9.0;
    step(1);
    for (int q = 1; q <= 6; ++q) EXPECT_EQ(S->PSTR(1, q), 6.5) << q;  // 4, 5, 6 shared
    for (int q = 7; q <= 9; ++q) EXPECT_EQ(S->PSTR(1, q), 9.0) << q;
    for (int q = 1; q <= 9; ++q) EXPECT_EQ(S->PSTR(2, q), 1e20) << q;
}

TEST_F(TwoGroups, BarChainsFindTheirHostsInEveryLayer) {
    step(1);
    const int NNODE = 36, NEL = 8;
    EXPECT_EQ(S->NNODE, NNODE);
    EXPECT_EQ(S->NSNODE, 24);
    EXPECT_EQ(S->NSEL, 16);
    EXPECT_EQ(S->ISTEEL, 1);
    const std::array<int, 8> host{1, 1, 2, 2, 3, 3, 4, 4};
    for (int b = 1; b <= 8; ++b) {
        SCOPED_TRACE(b);
        for (int i = 1; i <= 3; ++i) {
            const int n = NNODE + (i - 1) * 8 + b;
            EXPECT_EQ(S->CX(n), static_cast<double>(i));
            EXPECT_EQ(S->CY(n), S->BX(b));
            EXPECT_EQ(S->CZ(n), S->BY(b));
            EXPECT_EQ(S->IB(1, n), i == 3 ? 1 : 0);  // the last bar-node layer is held in x
            EXPECT_EQ(S->IDN(n), i == 1 ? 1 : 0);
        }
        for (int L = 1; L <= 2; ++L) {
            const int s = (L - 1) * 8 + b;
            EXPECT_EQ(S->ICON(1, NEL + s), NNODE + (L - 1) * 8 + b);
            EXPECT_EQ(S->ICON(2, NEL + s), NNODE + L * 8 + b);
            EXPECT_EQ(S->ICON(3, NEL + s), 0);
            EXPECT_EQ(S->IHOST(s), host[b - 1] + (L - 1) * 4);
            EXPECT_EQ(S->ISSURF(s), L == 1 ? 1 : 0);
        }
    }
    // beam after the steel nodes, loads at its second node
    EXPECT_EQ(S->ICON(1, NEL + 16 + 1), 61);
    EXPECT_EQ(S->ICON(2, NEL + 16 + 1), 62);
    EXPECT_EQ(S->IBEAM(1), 62);
    EXPECT_EQ(S->LDOF(1), 3 * 60 + 7);
    EXPECT_EQ(S->LDOF(2), 3 * 60 + 11);
    // one temperature-search record per step
    step(2);
    EXPECT_EQ(files.lines(".log").back(), "NSS,IELS=     8    4");
    int records = 0;
    for (const auto& l : files.lines(".log")) records += (l.rfind("NSS,IELS=", 0) == 0);
    EXPECT_EQ(records, 2);
}

TEST(Stepmd, HostSearchTakesUpperEdgesButNotLowerOnes) {
    auto S = makeStore();
    twoGroupBarRun(*S);
    S->BX(3) = 1.0;  // on the edge between elements 1 and 2
    S->BY(3) = 0.5;
    S->BX(4) = 1.5;  // on the edge between elements 2 and 4
    S->BY(4) = 1.0;
    S->BX(8) = 2.0;  // on the outer corner of element 4
    S->BY(8) = 2.0;
    S->ITS = 1;
    RunFiles files("host_edges");
    console([&] { STEPMD(*S, files.F); });
    EXPECT_EQ(S->IHOST(3), 1);
    EXPECT_EQ(S->IHOST(4), 2);
    EXPECT_EQ(S->IHOST(8), 4);
    EXPECT_EQ(S->IHOST(8 + 3), 1 + 4);  // second layer
}

TEST(Stepmd, GroupWithoutSectionElementsTouchesNoElement) {
    // every element in group 2: group 1 has IGFST = IGLST = 0
    auto S = makeStore();
    oneElementRun(*S, 4.0, 2);
    plainRun(*S, 2, 3, 4.0, 2);
    group(*S, 1, 0, 0);
    group(*S, 2, 1, 1);
    S->ETAB(1, 2) = 50.0;
    S->ETAB(2, 2) = 3.0;
    S->PRG(2) = 0.3;
    S->QTAB(2, 2) = 8.0;
    S->ITS = 1;
    RunFiles files("empty_group");
    console([&] { STEPMD(*S, files.F); });
    EXPECT_EQ(S->IELS, 1);
    for (int e = 1; e <= 2; ++e) {
        EXPECT_EQ(S->EMOD(e), 3.0) << e;
        EXPECT_EQ(S->PRAT(e), 0.3) << e;
    }
    for (int q = 1; q <= 4; ++q) EXPECT_EQ(S->PSTR(1, q), 8.0) << q;
    EXPECT_DOUBLE_EQ(S->EAS, 12.0);  // 3 x area 4: group 1 adds nothing
}

TEST(StepmdDeath, NoLayersStopsWithError2) {
    auto S = makeStore();
    oneElementRun(*S, 4.0, 0);
    S->ITS = 1;
    RunFiles files("no_layers");
    EXPECT_STOPS_WITH("ERROR 2", STEPMD(*S, files.F));
}

}  // namespace
}  // namespace ts::model_test
