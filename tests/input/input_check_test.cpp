// The input check after reading: capacities of the input and of the model
// built from it, the shape of the section, and the bars' host elements.
#include <functional>
#include <string>

#include "input_support.hpp"

namespace ts::test {
namespace {

using Edit = std::function<void(ModelStore&)>;

// The bars2g input (9 section nodes, 4 elements in groups 1 and 2, 2 bars,
// 3 layers) with an edit, checked as the files "x.*".
void checkEdited(const Edit& edit) {
    auto S = loadFixture("bars2g");
    edit(*S);
    checkInput(*S, namedFiles("x"));
}

// More bars at the position of bar 1 (inside element 1).
void addBars(ModelStore& S, int nss) {
    for (int b = S.NSS + 1; b <= nss; ++b) {
        S.BX(b) = S.BX(1);
        S.BY(b) = S.BY(1);
        S.BA(b) = S.BA(1);
    }
    S.NSS = nss;
}

struct Accepted {
    const char* what;
    Edit edit;
};
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.what; }

class InputCheckAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(InputCheckAccepts, ReturnsNormally) {
    checkEdited(GetParam().edit);  // a rejection would end the test program
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputCheckAccepts,
    ::testing::Values(
        Accepted{"as_read", [](ModelStore&) {}},
        // the extrusion reader stops it as "ERROR 2"
        Accepted{"no_layers", [](ModelStore& S) { S.NLAY = 0; }},
        // 9*(42+2) + 14*(42+1) + 2 = 1000 nodes, exactly the capacity
        Accepted{"exactly_1000_nodes",
                 [](ModelStore& S) {
                     addBars(S, 14);
                     S.NLAY = 42;
                 }},
        // an empty group keeps the range 0..0 of the range algorithm; both
        // bars belong to group 2
        Accepted{"empty_first_group", [](ModelStore& S) {
                     S.IGFST(1) = 0;
                     S.IGLST(1) = 0;
                     S.IGFST(2) = 1;
                     S.NBG(1, 1) = 0;
                     S.NBG(1, 2) = 2;
                 }}),
    [](const auto& info) { return std::string(info.param.what); });

struct Rejected {
    const char* what;
    Edit edit;
    const char* message;  // regular expression of the console record
};
void PrintTo(const Rejected& c, std::ostream* os) { *os << c.what; }

class InputCheckRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(InputCheckRejects, NamesFileItemAndLimit) {
    EXPECT_INPUT_STOP(checkEdited(GetParam().edit), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputCheckRejects,
    ::testing::Values(
        // capacities of the input
        Rejected{"time_points", [](ModelStore& S) { S.NTIM = 501; },
                 "INPUT ERROR in x\\.cpi: NTIM = 501 exceeds the capacity of 500 time points"},
        Rejected{"bar_count_records", [](ModelStore& S) { S.NBREC(2) = 21; },
                 "x\\.cpi: NBREC\\(2\\) = 21 exceeds the capacity of 20"},
        Rejected{"negative_layers", [](ModelStore& S) { S.NLAY = -1; },
                 "x\\.par: NLAY = -1 layers; NLAY must not be negative"},
        // capacities of the model built from it
        Rejected{"nodes",
                 [](ModelStore& S) {
                     addBars(S, 14);
                     S.NLAY = 43;  // 9*45 + 14*44 + 2 = 1023
                 },
                 "x\\.par: model nodes .* = 1023 exceeds the capacity of 1000 nodes"},
        // 400 elements (copies of element 4) in 3 layers with 2 bars: 1207 records
        Rejected{"connectivity_records",
                 [](ModelStore& S) {
                     S.NELC = 400;
                     S.IGLST(2) = 400;
                     for (int k = 5; k <= 400; ++k) {
                         for (int c = 1; c <= 4; ++c) S.KON(c, k) = S.KON(c, 4);
                     }
                 },
                 "x\\.par: connectivity records .* = 1207 exceeds the capacity of 1000"},
        // the section
        Rejected{"node_0", [](ModelStore& S) { S.KON(3, 2) = 0; },
                 "x\\.cm, line 14, columns 31-40: element 2, corner KON\\(3\\) = node 0, outside the section nodes "
                 "1\\.\\.NPT \\(9\\)"},
        Rejected{"node_beyond_npt", [](ModelStore& S) { S.KON(1, 4) = 10; },
                 "x\\.cm, line 16, columns 11-20: element 4, corner KON\\(1\\) = node 10, outside"},
        Rejected{"one_row",
                 [](ModelStore& S) {
                     for (int j = 1; j <= S.NPT; ++j) S.YS(j) = 0.0;
                 },
                 "x\\.cm: all NPT = 9 section nodes share the YS of node 1"},
        Rejected{"clockwise",
                 [](ModelStore& S) {
                     S.KON(2, 1) = 4;
                     S.KON(4, 1) = 2;
                 },
                 "x\\.cm, line 13, columns 11-50: element 1 \\(nodes 1 4 5 2\\) is not an axis-parallel rectangle"},
        Rejected{"starts_lower_right",
                 [](ModelStore& S) {
                     const int kon[] = {2, 5, 4, 1};
                     for (int c = 1; c <= 4; ++c) S.KON(c, 2) = kon[c - 1];
                 },
                 "x\\.cm, line 14, columns 11-50: element 2 \\(nodes 2 5 4 1\\) is not an axis-parallel rectangle"},
        // the corner's node and its line are named: a coordinate typed wrong
        Rejected{"right_side_slanted", [](ModelStore& S) { S.XS(5) = 110.0; },
                 "x\\.cm, line 13, columns 11-50: element 1 \\(nodes 1 2 5 4\\) is not an axis-parallel rectangle"
                 ".*: node 1 \\(line 4\\) at \\(0, 0\\), node 2 \\(line 5\\) at \\(100, 0\\), node 5 \\(line 8\\) at "
                 "\\(110, 100\\)"},
        Rejected{"upper_side_slanted", [](ModelStore& S) { S.YS(5) = 110.0; },
                 "x\\.cm, line 13, columns 11-50: element 1 \\(nodes 1 2 5 4\\) is not an axis-parallel rectangle"},
        // the bars
        Rejected{"bar_on_an_edge", [](ModelStore& S) { S.BX(1) = 100.0; },
                 "x\\.bar, line 1, columns 6-25: bar 1 at \\(100\\.0+, 50\\.0+\\) does not lie strictly inside any "
                 "section element 1\\.\\.IELS \\(4\\)"},
        Rejected{"bar_outside", [](ModelStore& S) { S.BY(2) = 250.0; },
                 "x\\.bar, line 2, columns 6-25: bar 2 at .* does not lie strictly inside"},
        // bar 2 lies in element 4, of group 2, but is counted with group 1
        Rejected{"bar_of_another_group",
                 [](ModelStore& S) {
                     S.NBG(1, 1) = 2;
                     S.NBG(1, 2) = 0;
                 },
                 "x\\.bar, line 2, columns 6-25: bar 2 .* of group 1 \\(by the bar counts NBG\\) lies in "
                 "element 4, which is not of group 1 \\(elements 1\\.\\.2\\)"},
        // the elements of group 2 stay unused, and so do the nodes of the top row
        Rejected{"elements_above_ngrp",
                 [](ModelStore& S) {
                     S.NGRP = 1;
                     S.NSS = 1;
                 },
                 "x\\.cm, line 10: section node 7 is a corner of no element of the model \\(elements 1\\.\\.2\\)"},
        Rejected{"highest_group_empty", [](ModelStore& S) { S.IGLST(2) = 0; },
                 "x\\.cm: group NGRP = 2 has no element"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace ts::test
