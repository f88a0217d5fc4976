// The laws of the hardening concrete against hand values, the bilinear
// element against the closed forms of a rectangle, the subdivision of a mesh
// and the template's line positions.
#include <gtest/gtest.h>

#include <cmath>

#include "heat/history_file.hpp"
#include "heat/hydration.hpp"
#include "heat/mesh.hpp"
#include "heat/quad_element.hpp"
#include "heat/heat_cases.hpp"

using namespace ts::heat;

TEST(HeatLaws, RiseAgeAndStrengthAgainstHandValues) {
    const AdiabaticRise law{40.0, 0.8, 1.3, 0.2};
    EXPECT_EQ(adiabaticRise(law, 0.1), 0.0);  // dormant
    EXPECT_NEAR(adiabaticRise(law, 1.2), 40.0 * (1.0 - std::exp(-0.8)), 1e-12);  // (1.2 - 0.2)^1.3 = 1
    EXPECT_NEAR(adiabaticRise(law, 1e3), 40.0, 1e-9);
    // exp(13.65 - 4000/293) = exp(-0.0018771...), and about twice the rate at 35 C
    EXPECT_NEAR(equivalentAgeRate(20.0), 0.998125, 1e-6);
    EXPECT_NEAR(equivalentAgeRate(35.0), std::exp(13.65 - 4000.0 / 308.0), 1e-12);
    EXPECT_GT(equivalentAgeRate(35.0), 1.8);
    EXPECT_DOUBLE_EQ(betaCC(0.25, 28.0), 1.0);
    EXPECT_NEAR(betaCC(0.25, 7.0), std::exp(-0.25), 1e-15);  // sqrt(28/7) = 2
    EXPECT_NEAR(modulusAtAge(30000.0, 0.25, 7.0, 0.0), 30000.0 * std::exp(-0.125), 1e-9);
    EXPECT_NEAR(strengthAtAge(2.9, 0.25, 7.0, 0.1), 2.9 * std::exp(-0.25), 1e-12);
    EXPECT_EQ(strengthAtAge(2.9, 0.25, 0.0, 0.1), 0.1);          // at placing: the floor
    EXPECT_EQ(strengthAtAge(2.9, 0.25, 0.01, 0.1), 0.1);         // young: not below the floor
    EXPECT_EQ(modulusAtAge(30000.0, 0.25, -1.0, 0.0), 0.0);      // before placing
}

namespace {

Corners rectangle(double a, double b) { return Corners{{0.0, a, a, 0.0}, {0.0, 0.0, b, b}}; }

}  // namespace

TEST(HeatElement, RectangleMatricesMatchTheirClosedForms) {
    const double a = 0.4, b = 0.25, k = 2.5;
    const Corners c = rectangle(a, b);
    const Eigen::Matrix4d K = conductionMatrix(c, k);
    // T = x: the nodal heat flows are the boundary fluxes k b / 2 per node,
    // out of the left side and into the right
    const Eigen::Vector4d Tx(0.0, a, a, 0.0);
    const Eigen::Vector4d flow = K * Tx;
    const Eigen::Vector4d expected(-k * b / 2, k * b / 2, k * b / 2, -k * b / 2);
    EXPECT_LT((flow - expected).norm(), 1e-12);
    EXPECT_LT((K * Eigen::Vector4d::Ones()).norm(), 1e-12);  // a uniform field conducts nothing
    // consistent capacity of a rectangle: rho c A / 36 [4 2 1 2; ...]
    Eigen::Matrix4d M;
    M << 4, 2, 1, 2, 2, 4, 2, 1, 1, 2, 4, 2, 2, 1, 2, 4;
    EXPECT_LT((capacityMatrix(c, 2.0e6, false) - 2.0e6 * a * b / 36.0 * M).norm(), 1e-6);
    EXPECT_LT((capacityMatrix(c, 2.0e6, true).diagonal() - Eigen::Vector4d::Constant(2.0e6 * a * b / 4)).norm(), 1e-6);
    // a skewed element: the shares still add up to its area (shoelace)
    const Corners skew{{0.0, 1.0, 1.3, 0.1}, {0.0, 0.2, 1.0, 0.7}};
    const double area = 0.5 * std::abs((1.0 * 1.0 - 1.3 * 0.2) + (1.3 * 0.7 - 0.1 * 1.0));
    EXPECT_NEAR(areaShares(skew).sum(), area, 1e-12);
}

TEST(HeatMesh, RefinementSharesEdgeNodesAndKeepsTheArea) {
    const heat_test::fs::path dir = heat_test::freshDir("mesh");
    heat_test::GridCase g;
    g.xLines = {0.0, 0.5, 1.2};
    g.yLines = {0.0, 0.4};
    g.rowLift = {1};
    g.times = {0.0};
    g.placingPoint = {1};
    heat_test::writeGridCase(g, dir);
    HeatMesh m = readSectionMesh((dir / "case.cm").string(), 6, 1, "case.cpi");
    refineMesh(m, 3);
    EXPECT_EQ(m.element.size(), 2 * 9);
    EXPECT_EQ(m.nodes(), 7 * 4);  // a 6 x 3 grid of elements: shared edge nodes counted once
    EXPECT_EQ(m.sectionNodes, 6);
    EXPECT_DOUBLE_EQ(m.x(6), 1.2);  // the file's nodes keep their numbers
    double area = 0.0;
    for (const Quad& q : m.element) {
        Corners c;
        for (int i = 0; i < 4; ++i) c.x[i] = m.x(q.node[static_cast<std::size_t>(i)]), c.y[i] = m.y(q.node[static_cast<std::size_t>(i)]);
        area += areaShares(c).sum();
    }
    EXPECT_NEAR(area, 1.2 * 0.4, 1e-12);
}

TEST(HeatHistoryFile, RewritesItsBlocksKeepingLineEnds) {
    const heat_test::fs::path dir = heat_test::freshDir("crlf");
    heat_test::GridCase g;
    g.xLines = heat_test::evenLines(0.0, 1.0, 10);  // 11 x 2 nodes: blocks of 3 lines, the last with 2 values
    g.yLines = {0.0, 0.1};
    g.times = {0.0, 1.5};
    g.placingPoint = {2};
    heat_test::writeGridCase(g, dir);
    std::string text = heat_test::readText(dir / "case.cpi"), crlf;
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    heat_test::writeText(dir / "case.cpi", crlf);
    const HistoryTemplate t = readHistoryTemplate((dir / "case.cpi").string());
    EXPECT_EQ(t.NPT, 22);
    EXPECT_EQ(t.blockLines, 3);
    EXPECT_EQ(t.IPLC(1), 2);
    EXPECT_DOUBLE_EQ(t.TIMES(2), 1.5);
    HistoryFill fill;
    fill.temperature = List<List<double>>(2, List<double>(22, 21.256));
    const std::string out = fillHistory(t, fill);
    EXPECT_NE(out.find("   21.26   21.26\r\n"), std::string::npos);  // the last line of a block
    // everything but the six block lines is as it was
    int changed = 0;
    std::size_t p = 0, q = 0;
    while (p < crlf.size() && q < out.size()) {
        const std::size_t pe = crlf.find('\n', p), qe = out.find('\n', q);
        changed += crlf.substr(p, pe - p) != out.substr(q, qe - q);
        p = pe + 1, q = qe + 1;
    }
    EXPECT_EQ(changed, 6);
    EXPECT_EQ(out.size(), crlf.size());  // same widths: 0.00 -> 21.26
}
