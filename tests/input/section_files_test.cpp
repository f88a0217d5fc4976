// The section mesh, bar and extrusion files.
#include <string>

#include "input_support.hpp"

namespace ts::test {
namespace {

// The section mesh file needs the parameter file's NPT to compare with, and
// its NGRP (here the capacity: every group number is accepted).
std::unique_ptr<ModelStore> readMesh(const std::string& name, int nptParameters) {
    auto S = makeStore();
    S->NPT = nptParameters;
    S->NGRP = MXGRP;
    readSectionMesh(*S, *textFile(name, fixture(name)));
    return S;
}

TEST(SectionMesh, SingleGroupSpansAllElements) {
    const auto S = readMesh("sq9.cm", 9);
    EXPECT_EQ(S->NPT, 9);
    EXPECT_EQ(S->NELC, 4);
    EXPECT_DOUBLE_EQ(S->XS(2), 100.0);
    EXPECT_DOUBLE_EQ(S->YS(2), 0.0);
    EXPECT_DOUBLE_EQ(S->XS(9), 200.0);
    EXPECT_DOUBLE_EQ(S->YS(9), 200.0);
    const int kon4[] = {5, 6, 9, 8};
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(S->KON(c, 4), kon4[c - 1]);
    EXPECT_EQ(S->IGFST(1), 1);
    EXPECT_EQ(S->IGLST(1), 4);
}

TEST(SectionMesh, GroupRangesFollowTheRecords) {
    const auto two = readMesh("bars2g.cm", 9);
    EXPECT_EQ(two->IGFST(1), 1);
    EXPECT_EQ(two->IGLST(1), 2);
    EXPECT_EQ(two->IGFST(2), 3);
    EXPECT_EQ(two->IGLST(2), 4);

    // Records of groups 2, 2, 4: the empty groups 1 and 3 get 0..0, as the
    // range algorithm leaves them.
    const auto gaps = readMesh("grp2first.cm", 8);
    const int first[] = {0, 1, 0, 3}, last[] = {0, 2, 0, 3};
    for (int g = 1; g <= 4; ++g) {
        EXPECT_EQ(gaps->IGFST(g), first[g - 1]) << "group " << g;
        EXPECT_EQ(gaps->IGLST(g), last[g - 1]) << "group " << g;
    }
}

TEST(BarFile, EachLineIsOneBar) {
    auto S = makeStore();
    S->NSS = 2;
    readBarFile(*S, *textFile("bars2g.bar", fixture("bars2g.bar")));
    EXPECT_DOUBLE_EQ(S->BX(1), 50.0);
    EXPECT_DOUBLE_EQ(S->BY(1), 50.0);
    EXPECT_DOUBLE_EQ(S->BX(2), 150.0);
    EXPECT_DOUBLE_EQ(S->BY(2), 150.0);
    EXPECT_DOUBLE_EQ(S->BA(2), 200.0);
}

struct Extruded {
    std::unique_ptr<ModelStore> S = makeStore();
    int lastLine = 0;
};

Extruded readExtrusion(const std::string& name, const std::string& text, int ngrp, int nss) {
    Extruded r;
    r.S->NGRP = ngrp;
    r.S->NSS = nss;
    auto par = textFile(name, text);
    readExtrusionFile(*r.S, *par);
    r.lastLine = par->lineNumber();
    return r;
}

void expectBond(const ModelStore& S, int s, const double p[6]) {
    EXPECT_DOUBLE_EQ(S.SLIP1(s), p[1]) << "bar element " << s;
    EXPECT_DOUBLE_EQ(S.TAUMX(s), p[2]) << "bar element " << s;
    EXPECT_DOUBLE_EQ(S.ALPB(s), p[3]) << "bar element " << s;
    EXPECT_DOUBLE_EQ(S.RSLP2(s), p[4]) << "bar element " << s;
    EXPECT_DOUBLE_EQ(S.RSLP3(s), p[5]) << "bar element " << s;
}

TEST(ExtrusionFile, ValuesAndRangesOfTwoBarsInThreeLayers) {
    const auto r = readExtrusion("bars2g.par", fixture("bars2g.par"), 2, 2);
    const ModelStore& S = *r.S;
    EXPECT_DOUBLE_EQ(S.THK, 900.0);
    EXPECT_EQ(S.NLAY, 3);
    EXPECT_EQ(S.ITMAX, 20);
    // the free-form values run over two lines: "1000.0, 2.0" and "10.0 ..."
    EXPECT_DOUBLE_EQ(S.PKN, 1000.0);
    EXPECT_DOUBLE_EQ(S.PCD1, 2.0);
    EXPECT_DOUBLE_EQ(S.PCD2, 10.0);
    EXPECT_DOUBLE_EQ(S.PRG(1), 0.2);
    EXPECT_DOUBLE_EQ(S.PRG(2), 0.2);
    EXPECT_DOUBLE_EQ(S.FYBAR(2), 400.0);
    const double p[6] = {400.0, 0.6, 10.0, 0.4, 1.0, 1.67};
    for (int s = 1; s <= 6; ++s) expectBond(S, s, p);
    EXPECT_DOUBLE_EQ(S.ALPB(7), 0.0);
    EXPECT_EQ(r.lastLine, 8);
}

// Overlapping ranges: the later one wins; the ranges end with the first
// that reaches NGRP (NSS).  Three bars in four layers fill
// the twelve bar elements s = (L-1)*3 + b.
TEST(ExtrusionFile, OverlappingRangesOverFourLayers) {
    const auto r = readExtrusion("overlap.par", fixture("overlap.par"), 3, 3);
    const ModelStore& S = *r.S;
    EXPECT_EQ(S.NLAY, 4);
    EXPECT_EQ(S.ITMAX, 7);
    // "  1.5e3 ," then "  2.0 , 3.5 , 9.9 ...": the fourth number is not read
    EXPECT_DOUBLE_EQ(S.PKN, 1500.0);
    EXPECT_DOUBLE_EQ(S.PCD1, 2.0);
    EXPECT_DOUBLE_EQ(S.PCD2, 3.5);
    EXPECT_DOUBLE_EQ(S.PRG(1), 0.2);
    EXPECT_DOUBLE_EQ(S.PRG(2), 0.3);
    EXPECT_DOUBLE_EQ(S.PRG(3), 0.25);  // the range 2..1 between is empty: sets nothing
    const double a[6] = {400.0, 0.6, 10.0, 0.4, 1.0, 1.67};
    const double b[6] = {500.0, 0.7, 11.0, 0.5, 2.0, 3.0};
    EXPECT_DOUBLE_EQ(S.FYBAR(1), 400.0);
    EXPECT_DOUBLE_EQ(S.FYBAR(2), 500.0);
    EXPECT_DOUBLE_EQ(S.FYBAR(3), 500.0);
    for (int L = 1; L <= 4; ++L) {
        expectBond(S, (L - 1) * 3 + 1, a);
        expectBond(S, (L - 1) * 3 + 2, b);
        expectBond(S, (L - 1) * 3 + 3, b);
    }
    EXPECT_DOUBLE_EQ(S.TAUMX(13), 0.0);
    EXPECT_EQ(r.lastLine, 16);
}

// Without bars one bar range pair is still read (here 1..0, which is empty).
TEST(ExtrusionFile, RangesThatStoreNothing) {
    const auto none = readExtrusion("sq9.par", fixture("sq9.par"), 1, 0);
    EXPECT_DOUBLE_EQ(none.S->PRG(1), 0.2);
    EXPECT_DOUBLE_EQ(none.S->FYBAR(1), 0.0);
    EXPECT_DOUBLE_EQ(none.S->ALPB(1), 0.0);
    EXPECT_EQ(none.lastLine, 8);
}

// A member without layers stops at once with the program's "ERROR 2".
TEST(ExtrusionFile, NoLayersIsErrorTwo) {
    EXPECT_INPUT_STOP(readExtrusion("x.par", replaceLine(fixture("bars2g.par"), 1, "   900.000         0"), 2, 2),
                      "x.par, line 1, columns 11-20: NLAY = 0 layers.*ERROR 2");
}

// ---------------------------------------------------------------- rejections

enum class File { Mesh, Bars, Extrusion };

struct BadInput {
    const char* what;
    File file;
    int line;             // line replaced, or the number of lines kept when text is null
    const char* text;
    const char* message;  // regular expression of the console record
};
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.what; }

// The bars2g files, one of them edited, read on their own as "x.<ext>".
void readEdited(const BadInput& c) {
    static const char* names[] = {"bars2g.cm", "bars2g.bar", "bars2g.par"};
    static const char* as[] = {"x.cm", "x.bar", "x.par"};
    const int i = static_cast<int>(c.file);
    const std::string base = fixture(names[i]);
    const std::string text = c.text ? replaceLine(base, c.line, c.text) : firstLines(base, c.line);
    auto S = makeStore();
    S->NPT = 9;
    S->NGRP = 2;
    S->NSS = 2;
    auto f = textFile(as[i], text);
    if (c.file == File::Mesh) readSectionMesh(*S, *f);
    if (c.file == File::Bars) readBarFile(*S, *f);
    if (c.file == File::Extrusion) readExtrusionFile(*S, *f);
}

class SectionFilesStop : public ::testing::TestWithParam<BadInput> {};

TEST_P(SectionFilesStop, NamesFileAndLine) {
    EXPECT_INPUT_STOP(readEdited(GetParam()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SectionFilesStop,
    ::testing::Values(
        // section mesh: counts, numbering and grouping of the element records
        BadInput{"npt differs", File::Mesh, 3, "   10    4",
                 "x.cm, line 3: NPT = 10 section nodes, but the parameter file gives NPT = 9"},
        BadInput{"npt capacity", File::Mesh, 3, " 1001    4",
                 "x.cm, line 3: NPT = 1001 exceeds the capacity of 1000 section nodes"},
        BadInput{"nelc capacity", File::Mesh, 3, "    9 1001",
                 "x.cm, line 3: NELC = 1001 exceeds the capacity of 1000 section elements"},
        BadInput{"element number", File::Mesh, 14,
                 "         3         2         3         6         5         1",
                 "x.cm, line 14: element record 2 holds element number 3"},
        BadInput{"group order", File::Mesh, 16,
                 "         4         5         6         9         8         1",
                 "x.cm, line 16: element 4 of group 1 follows an element of group 2"},
        BadInput{"group 0", File::Mesh, 13,
                 "         1         1         2         5         4         0",
                 "x.cm, line 13: element 1 has group 0, outside 1..10"},
        BadInput{"group 11", File::Mesh, 16,
                 "         4         5         6         9         8        11",
                 "x.cm, line 16: element 4 has group 11, outside 1..10"},
        BadInput{"mesh eof nodes", File::Mesh, 10, nullptr, "end of file on x.cm after line 10"},
        BadInput{"mesh eof elements", File::Mesh, 15, nullptr, "end of file on x.cm after line 15"},
        BadInput{"mesh bad coordinate", File::Mesh, 5, "         2   1OO.000     0.000",
                 "bad numeric field in file x.cm, line 5, columns 11-20"},
        BadInput{"mesh bad node number", File::Mesh, 14,
                 "         2         2         x         6         5         1",
                 "bad numeric field in file x.cm, line 14, columns 21-30"},
        // bar file
        BadInput{"bars eof", File::Bars, 1, nullptr, "end of file on x.bar after line 1"},
        BadInput{"bars bad area", File::Bars, 2, "    2   150.000   150.000   2OO.000",
                 "bad numeric field in file x.bar, line 2, columns 26-35"},
        // extrusion file: ranges beyond the capacities, checked before they write
        BadInput{"group range from 0", File::Extrusion, 5, "    0    1",
                 "x.par, line 5: group range 0..1 reaches outside the groups 1..10"},
        BadInput{"group range to 11", File::Extrusion, 5, "    1   11",
                 "x.par, line 5: group range 1..11 reaches outside the groups 1..10"},
        BadInput{"bar range from 0", File::Extrusion, 7, "    0    2",
                 "x.par, line 7: bar range 0..2 reaches outside the bars 1..1000"},
        BadInput{"bar range to 1001", File::Extrusion, 7, "    1 1001",
                 "x.par, line 7: bar range 1..1001 reaches outside the bars 1..1000"},
        BadInput{"bar element beyond", File::Extrusion, 7, "    1 1000",
                 "x.par, line 7: bar 999 in layer 2 is bar element \\(L-1\\)\\*NSS\\+b = 1001, "
                 "outside the bar elements 1..1000"},
        // a group range that stops short of NGRP: the bar range is read as the
        // next group range, and the first bar value as a Poisson's ratio
        BadInput{"group range short", File::Extrusion, 5, "    1    1",
                 "x.par, line 8, columns 1-10: Poisson's ratio 400 of group 1 must lie strictly between"},
        BadInput{"eof free form", File::Extrusion, 3, nullptr, "end of file on x.par after line 3"},
        BadInput{"eof bar values", File::Extrusion, 7, nullptr, "end of file on x.par after line 7"},
        BadInput{"bad length", File::Extrusion, 1, "   9OO.000         3",
                 "bad numeric field in file x.par, line 1, columns 1-10"},
        BadInput{"bad free form", File::Extrusion, 3, "1000.0, 2.O",
                 "bad numeric field in file x.par, line 3"},
        BadInput{"bad bar value", File::Extrusion, 8,
                 "   400.000     0.600    1O.000     0.400     1.000     1.670",
                 "bad numeric field in file x.par, line 8, columns 21-30"}),
    [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace ts::test
