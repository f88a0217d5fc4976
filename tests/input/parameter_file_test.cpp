// The analysis parameter and history file, and the temperature history file
// written while it is read.
#include <string>

#include "input_support.hpp"

namespace ts::test {
namespace {

struct ParameterRead {
    std::unique_ptr<ModelStore> S = makeStore();
    std::string tpe;  // the temperature history as written
    int lastLine = 0; // last line of the parameter file that was read
};

ParameterRead readParameters(const std::string& name, const std::string& text) {
    ParameterRead r;
    TempDir dir;
    auto cpi = textFile(name, text);
    auto tpe = io::OutputFile::create((dir / "t.tpe").string());
    readParameterFile(*r.S, *cpi, *tpe);
    tpe->close();
    r.tpe = readText(dir / "t.tpe");
    r.lastLine = cpi->lineNumber();
    return r;
}

// For the runs that are ended: the history goes nowhere.
void readParametersOnly(const std::string& text) {
    auto S = makeStore();
    auto tpe = io::OutputFile::create("/dev/null");
    readParameterFile(*S, *textFile("x.cpi", text), *tpe);
}

TEST(ParameterFile, TwoGroupsWithBarsLandInTheirItems) {
    const auto r = readParameters("bars2g.cpi", fixture("bars2g.cpi"));
    const ModelStore& S = *r.S;
    EXPECT_EQ(S.NPT, 9);
    EXPECT_EQ(S.NELH, 4);
    EXPECT_EQ(S.NSS, 2);
    EXPECT_EQ(S.NSKP, 1);
    EXPECT_EQ(S.NGRP, 2);
    EXPECT_EQ(S.NTIM, 4);
    EXPECT_DOUBLE_EQ(S.ALPHA0, 1.0e-5);
    EXPECT_DOUBLE_EQ(S.ES, 200000.0);
    EXPECT_EQ(S.NSKG(1), 0);
    EXPECT_EQ(S.NSKG(2), 2);
    EXPECT_EQ(S.NBREC(1), 1);
    EXPECT_EQ(S.NBREC(2), 1);
    EXPECT_EQ(S.IPLC(1), 1);
    EXPECT_EQ(S.IPLC(2), 3);
    EXPECT_EQ(S.NBG(1, 1), 1);
    EXPECT_EQ(S.NBG(1, 2), 1);
    EXPECT_DOUBLE_EQ(S.TIMES(4), 7.0);
    EXPECT_DOUBLE_EQ(S.QTAB(1, 4), 2.5);
    EXPECT_DOUBLE_EQ(S.QTAB(2, 3), 1.0);
    EXPECT_DOUBLE_EQ(S.ETAB(2, 2), 0.0);
    EXPECT_DOUBLE_EQ(S.ETAB(2, 4), 22000.0);
    EXPECT_DOUBLE_EQ(S.SPRB(2), 0.5);
    EXPECT_EQ(r.tpe, fixture("bars2g.tpe"));
    EXPECT_EQ(r.lastLine, 113);  // the line after the load factors is not read
}

// Three groups with skipped lines per group, several and no bar-count
// records, eleven temperatures per time point.
TEST(ParameterFile, EveryBlockOfThreeGroupsLandsInPlace) {
    const auto r = readParameters("groups3.cpi", fixture("groups3.cpi"));
    const ModelStore& S = *r.S;
    EXPECT_EQ(S.NPT, 11);
    EXPECT_EQ(S.NSS, 5);
    EXPECT_EQ(S.NGRP, 3);
    EXPECT_EQ(S.NTIM, 2);
    EXPECT_DOUBLE_EQ(S.ALPHA0, 1.2e-5);
    EXPECT_DOUBLE_EQ(S.ES, 210000.0);
    const int nskg[] = {1, 0, 2}, nbrec[] = {2, 0, 1}, iplc[] = {1, 2, 2};
    for (int g = 1; g <= 3; ++g) {
        EXPECT_EQ(S.NSKG(g), nskg[g - 1]) << "group " << g;
        EXPECT_EQ(S.NBREC(g), nbrec[g - 1]) << "group " << g;
        EXPECT_EQ(S.IPLC(g), iplc[g - 1]) << "group " << g;
    }
    EXPECT_EQ(S.NBG(1, 1), 3);
    EXPECT_EQ(S.NBG(2, 1), 1);
    EXPECT_EQ(S.NBG(1, 3), 1);
    EXPECT_EQ(S.NBG(1, 2), 0);
    EXPECT_DOUBLE_EQ(S.TIMES(1), 0.5);
    EXPECT_DOUBLE_EQ(S.TIMES(2), 2.25);
    const double ptab[3][2] = {{1.0, 1.0}, {2.0, 2.0}, {3.0, 3.0}};
    const double qtab[3][2] = {{1.5, 2.5}, {0.5, 0.75}, {0.25, 0.125}};
    const double etab[3][2] = {{0.0, 20000.0}, {0.0, 15000.0}, {5000.0, 6000.0}};
    for (int g = 1; g <= 3; ++g) {
        for (int k = 1; k <= 2; ++k) {
            EXPECT_DOUBLE_EQ(S.PTAB(g, k), ptab[g - 1][k - 1]) << g << "," << k;
            EXPECT_DOUBLE_EQ(S.QTAB(g, k), qtab[g - 1][k - 1]) << g << "," << k;
            EXPECT_DOUBLE_EQ(S.ETAB(g, k), etab[g - 1][k - 1]) << g << "," << k;
        }
    }
    const double spra[] = {1.0, 0.8, 0.6}, sprb[] = {0.5, 0.4, 0.3};
    for (int g = 1; g <= 3; ++g) {
        EXPECT_DOUBLE_EQ(S.SPRA(g), spra[g - 1]);
        EXPECT_DOUBLE_EQ(S.SPRB(g), sprb[g - 1]);
    }
    EXPECT_EQ(r.lastLine, 121);
}

// The history file layout: the header, then per time point ten values a
// line in eight columns with two decimals.  21.256 becomes 21.26; a field
// without a point has two implied decimals (2125 is 21.25, 7 is 0.07); a
// blank field is 0.
TEST(TemperatureHistory, ElevenTemperaturesGiveTwoLinesPerTimePoint) {
    const auto r = readParameters("groups3.cpi", fixture("groups3.cpi"));
    EXPECT_EQ(r.tpe,
              "    1     0.500   11\n"
              "   21.26   21.25   -3.50    0.00  100.00    7.00    8.50   10.00    0.07   12.50\n"
              "   55.55\n"
              "   30.00   30.00   30.00   30.00   30.00   30.00   30.00   30.00   30.00   30.00\n"
              "   31.00\n");
}

TEST(TemperatureHistory, TenTemperaturesAndOneTimePoint) {
    const auto r = readParameters("one10.cpi", fixture("one10.cpi"));
    EXPECT_EQ(r.tpe,
              "    0     0.500   10\n"
              "    1.00    2.00    3.00    4.00    5.00    6.00    7.00    8.00    9.00   10.00\n");
}

struct BadInput {
    const char* what;
    int line;              // line replaced, or the number of lines kept when text is null
    const char* text;
    const char* message;   // regular expression of the console record
};
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.what; }

class ParameterFileStops : public ::testing::TestWithParam<BadInput> {};

TEST_P(ParameterFileStops, NamesFileAndLine) {
    const BadInput& c = GetParam();
    const std::string base = fixture("bars2g.cpi");
    const std::string text = c.text ? replaceLine(base, c.line, c.text) : firstLines(base, c.line);
    EXPECT_INPUT_STOP(readParametersOnly(text), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterFileStops,
    ::testing::Values(
        // counts beyond their capacities, rejected before anything is sized by them
        BadInput{"NPT", 5, "NPT   NODES            1001",
                 "x.cpi, line 5: NPT = 1001 exceeds the capacity of 1000"},
        BadInput{"NSS", 7, "NSS   BARS             1001",
                 "x.cpi, line 7: NSS = 1001 exceeds the capacity of 1000 bars"},
        BadInput{"NGRP", 10, "NGRP  GROUPS             11",
                 "x.cpi, line 10: NGRP = 11 exceeds the capacity of 10 placement groups"},
        BadInput{"NTIM", 13, "NTIM  TIME POINTS       501",
                 "x.cpi, line 13: NTIM = 501 exceeds the capacity of 500 time points"},
        BadInput{"NBREC", 47, "GROUP 2                      2   21              3",
                 "x.cpi, line 47: NBREC\\(2\\) = 21 exceeds the capacity of 20"},
        // the file ends early
        BadInput{"eof header", 8, nullptr, "end of file on x.cpi after line 8"},
        BadInput{"eof group lines", 50, nullptr, "end of file on x.cpi after line 50"},
        BadInput{"eof temperatures", 77, nullptr, "end of file on x.cpi after line 77"},
        BadInput{"eof load factors", 112, nullptr, "end of file on x.cpi after line 112"},
        // malformed fields
        BadInput{"bad count", 10, "NGRP  GROUPS             x2",
                 "bad numeric field in file x.cpi, line 10, columns 23-27"},
        BadInput{"bad real", 14, "ALPHA0                  1.00E-0X",
                 "bad numeric field in file x.cpi, line 14, columns 23-32"},
        BadInput{"bad temperature", 74,
                 "   20.00   2O.00   20.00   20.00   20.00   20.00   20.00   20.00   20.00",
                 "bad numeric field in file x.cpi, line 74, columns 9-16"},
        BadInput{"bad table value", 101, "    3 25000.0.0",
                 "bad numeric field in file x.cpi, line 101"}),
    [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace ts::test
