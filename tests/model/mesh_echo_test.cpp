// The model echo of step 1: golden records of the log tables, ".nod",
// ".ele" and ".pra".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_builders.hpp"
#include "model/step_model.hpp"

namespace ts::model_test {
namespace {

// The headers, each after one blank.
constexpr std::string_view NODE_HEADER = " NODE    COOD X    COOD Y    COOD Z   IBX IBY IBZ  IDN";
constexpr std::string_view ELEMENT_HEADER =
    " ELM. No.                                           SURF No.   BEAM No.";
constexpr std::string_view STEEL_NODE_HEADER = " Steel Node        SX        SY        SZ  IBX IBY IBZ  IDN";
constexpr std::string_view STEEL_ELEMENT_HEADER = " Steel Elem.            Include Elem    SURF No.      AREA";
constexpr std::string_view BEAM_NODE_HEADER =
    " BEAM NODE        BX        BY        BZ  IBX  IBY  IBZ IBSX IBSY IBSZ";
constexpr std::string_view BEAM_ELEMENT_HEADER = " BEAM Elem.            ";
// Golden lines are compared whole, so a blank lost or added in a literal above would show up only
// as a failed comparison; these sizes, one leading blank plus the text, stop the build instead.
static_assert(NODE_HEADER.size() == 1 + 53 && ELEMENT_HEADER.size() == 1 + 70 &&
              STEEL_NODE_HEADER.size() == 1 + 58 && STEEL_ELEMENT_HEADER.size() == 1 + 57 &&
              BEAM_NODE_HEADER.size() == 1 + 69 && BEAM_ELEMENT_HEADER.size() == 1 + 22);

// Calls writeMeshEcho directly on a store with nodes only, without STEPMD, so the record layout is
// tested apart from the model generation. The width adds up as 1 + 4 + 3 x 10 + 3 x 5 + 6 = 56.
TEST(MeshEcho, NodeRecordOfFiftySixCharacters) {
    auto S = makeStore();
    S->NNODE = 9;
    S->CX(9) = 1.0;
    S->CY(9) = 2.5;
    S->CZ(9) = -0.75;
    for (int m = 1; m <= 3; ++m) S->IB(m, 9) = 1;
    RunFiles files("node_record");
    writeMeshEcho(*S, files.F);
    // 1X, I4, 3F10.3, 3(3X,I2), 3X,I3
    const std::string node9 = std::string(" ") + "   9" + "     1.000" + "     2.500" + "    -0.750" +
                              "    1" + "    1" + "    1" + "     0";
    EXPECT_EQ(node9.size(), 56u);
    const auto log = files.lines(".log");
    ASSERT_EQ(log.size(), 11u);  // header, nine nodes, element header
    EXPECT_EQ(log[0], NODE_HEADER);
    // The header takes index 0, so node n stands at log[n].
    EXPECT_EQ(log[9], node9);
    EXPECT_EQ(log[10], ELEMENT_HEADER);
    const auto nod = files.lines(".nod");
    ASSERT_EQ(nod.size(), 9u);
    // The ".nod" file has no header, which puts node 9 at index 8. Its record is the log record
    // cut after the coordinates: 1 + 4 + 30 = 35 characters, without flags and IDN.
    EXPECT_EQ(nod[8], node9.substr(0, 35));
}

// A node-table record from its fields, each already right-justified.
std::string node(const std::string& n, const std::string& cx, const std::string& cy,
                 const std::string& cz, const std::string& flags, const std::string& idn) {
    // The arguments must arrive padded to widths 4, 10, 10, 10, 15 and 6, because nothing is
    // padded here; flags is one string holding the three restraint fields of five characters each.
    return " " + n + cx + cy + cz + flags + idn;
}

// Four section nodes and one layer of length 4 give three node layers: 1..4 at x = 1, 5..8 at x =
// 5, and the extra layer 9..12, also at x = 5 and fully fixed. The beam nodes follow as 13 and 14.
// The beam's second node, 14, is also the last field of the solid's record.
TEST(MeshEcho, OneElementModelWithoutBars) {
    auto S = makeStore();
    oneElementRun(*S, 4.0, 1);
    S->ITS = 1;
    RunFiles files("echo_one");
    console([&] { STEPMD(*S, files.F); });

    const std::string x1 = "     1.000", x5 = "     5.000";
    const std::string c0 = "     0.000", c2 = "     2.000";
    const std::string free3 = "    0    0    0", fixed3 = "    1    1    1";
    const std::string tied = "     1", untied = "     0";
    std::vector<std::string> expected = {
        std::string(NODE_HEADER),
        node("   1", x1, c0, c0, "    0    1    1", tied),
        node("   2", x1, c2, c0, "    0    0    1", tied),
        node("   3", x1, c2, c2, free3, tied),
        node("   4", x1, c0, c2, free3, tied),
        node("   5", x5, c0, c0, free3, untied),
        node("   6", x5, c2, c0, free3, untied),
        node("   7", x5, c2, c2, free3, untied),
        node("   8", x5, c0, c2, free3, untied),
        node("   9", x5, c0, c0, fixed3, untied),
        node("  10", x5, c2, c0, fixed3, untied),
        node("  11", x5, c2, c2, fixed3, untied),
        node("  12", x5, c0, c2, fixed3, untied),
        std::string(ELEMENT_HEADER),
        // 1X,I5,3X,8I5,7X,I3,5X,I5
        " " + std::string("    1") + "   " + "    1    5    6    2    4    8    7    3" + "       " +
            "  1" + "     " + "   14",
        // no steel tables: the beam tables follow the element table
        std::string(BEAM_NODE_HEADER),
        "        1" + c0 + c0 + x1 + "    0    1    0    1    0    1",
        "        2" + x1 + c0 + x1 + "    0    1    1    1    0    1",
        std::string(BEAM_ELEMENT_HEADER),
        "         1    13    14",
    };
    // Comparing the whole vector also fixes the order of the tables and shows that no steel header
    // is written when there are no bars.
    EXPECT_EQ(files.lines(".log"), expected);

    std::vector<std::string> nod;
    // Index 0 of expected is the node header, so entries 1 to 12 are the node records, cut to the
    // 35 characters that ".nod" holds.
    for (std::size_t i = 1; i <= 12; ++i) nod.push_back(expected[i].substr(0, 35));
    EXPECT_EQ(files.lines(".nod"), nod);
    EXPECT_EQ(files.lines(".ele"),
              std::vector<std::string>{"     1       1    5    6    2    4    8    7    3"});
    // summary, the solid and the beam record, and no pair record (NSS = 0)
    EXPECT_EQ(files.lines(".pra"),
              (std::vector<std::string>{
                  "      2     12      1      0      0      2      1      0      4      1",
                  "       1       5       6       2       4       8       7       3",
                  "      13      14       0       0       0       0       0       0"}));

    // later steps echo nothing
    S->ITS = 2;
    // The files stay open between the two calls and lines() flushes them before reading, so a
    // record appended by step 2 would raise one of the counts below.
    console([&] { STEPMD(*S, files.F); });
    EXPECT_EQ(files.lines(".log").size(), expected.size());
    EXPECT_EQ(files.lines(".nod").size(), 12u);
    EXPECT_EQ(files.lines(".ele").size(), 1u);
    EXPECT_EQ(files.lines(".pra").size(), 3u);
}

// Nine section nodes and two layers give 4 x 9 = 36 solid nodes, the fourth layer being the extra
// one. Eight bars add three layers of steel nodes, 37..60, and two layers of bar elements, 1..16;
// the beam nodes come last as 61 and 62.
TEST(MeshEcho, SteelTablesAndPairRecordsWithBars) {
    auto S = makeStore();
    twoGroupBarRun(*S);
    S->ITS = 1;
    RunFiles files("echo_bars");
    console([&] { STEPMD(*S, files.F); });

    const auto log = files.lines(".log");
    // Gives the index of the first line equal to the header, leading blank included. A missing
    // header yields log.size(), here 94, which matches none of the positions expected below.
    auto at = [&](std::string_view header) {
        return std::find(log.begin(), log.end(), header) - log.begin();
    };
    // NSS record, 36 nodes, 8 elements, 24 steel nodes, 16 bar elements, beam
    ASSERT_EQ(log.size(), 1u + 1 + 36 + 1 + 8 + 1 + 24 + 1 + 16 + 1 + 2 + 1 + 1);
    // Unlike the run without bars, the log opens with the record of the bar temperature search,
    // which moves the node header to index 1. Each later header lies one line plus its
    // predecessor's record count further on, for example 38 + 1 + 8 = 47.
    EXPECT_EQ(log[0], "NSS,IELS=     8    4");
    EXPECT_EQ(at(NODE_HEADER), 1);
    EXPECT_EQ(at(ELEMENT_HEADER), 38);
    EXPECT_EQ(at(STEEL_NODE_HEADER), 47);
    EXPECT_EQ(at(STEEL_ELEMENT_HEADER), 72);
    EXPECT_EQ(at(BEAM_NODE_HEADER), 89);
    EXPECT_EQ(at(BEAM_ELEMENT_HEADER), 92);
    // 5X,I5,3F10.3,3(2X,I2),3X,I3: steel node 1 is bar 1 in the first layer
    EXPECT_EQ(log[48], "         1     1.000     0.250     0.250   0   0   0     1");
    // 5X,I6,2I6,5X,I8,6X,I6,F10.3: present bar 1 and absent bar 5, first layer
    EXPECT_EQ(log[73], "          1    37    45            1           1     0.100");
    // An absent bar keeps its element and host; its area is the tiny 1e-6 rather than zero, which
    // three decimals print as 0.000.
    EXPECT_EQ(log[77], "          5    41    49            3           1     0.000");
    // second layer: host one layer up, not tied
    EXPECT_EQ(log[81], "          9    45    53            5           0     0.100");

    // .pra: summary, 8 + 16 + 1 connectivity records, then pair entries 1..NSS
    const auto pra = files.lines(".pra");
    // Index 0 is the summary, 1..8 the solids, 9..24 the bar elements, 25 the beam and 26..33 the
    // pair entries.
    ASSERT_EQ(pra.size(), 1u + 25 + 8);
    EXPECT_EQ(pra[0], "      4     36      8     24     16      2      1      8      9      2");
    EXPECT_EQ(pra[9], "      37      45       0       0       0       0       0       0");
    EXPECT_EQ(pra[25], "      61      62       0       0       0       0       0       0");
    for (int j = 1; j <= 8; ++j) {
        // A pair joins a node of the extra layer, 28 and up, to the node at the same section
        // position in the layer below, 19 and up. For j = 1 the record is 28 and 19, each
        // right-justified in eight columns.
        const std::string n1 = std::to_string(27 + j), n2 = std::to_string(18 + j);
        EXPECT_EQ(pra[25 + j], std::string(8 - n1.size(), ' ') + n1 + std::string(8 - n2.size(), ' ') + n2);
    }
}

}  // namespace
}  // namespace ts::model_test
