// Reading fixed-column and free-form records.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "io/io_test_util.hpp"
#include "io/records.hpp"

namespace ts::io {
namespace {

struct ReadCase {
    const char* format;
    const char* line;
    double expected;
};

class ReadReal : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadReal, ReadsOneField) {
    const auto& c = GetParam();
    // The added line end makes even the empty text one record; without it that case would stop at
    // end of file.
    auto in = InputFile::fromText("t", std::string(c.line) + "\n");
    // No case expects -99, so a target left unset would show, even where the result is 0.
    double v = -99;
    in->read(c.format, {&v});
    EXPECT_DOUBLE_EQ(v, c.expected) << '"' << c.line << "\" in " << c.format;
}

// Without a point the last three digits of an F10.3 field are decimals, and the exponent acts
// after that: 12E1 is 0.012 times 10, or 0.12. In the same way -125E-02 in E12.3 is -0.125 times
// 0.01, or -0.00125. With a point the digits count as written, so 21.256 keeps its third decimal
// in F8.2.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadReal,
    ::testing::Values(
        ReadCase{"F10.3", "      1234", 1.234},     // implied decimals
        ReadCase{"F10.3", "1234", 1.234},          // position in the field does not matter
        ReadCase{"F10.3", "     1.5  ", 1.5},      // a point is taken as written
        ReadCase{"F10.3", " 1 2 3 4  ", 1.234},    // inner blanks ignored
        ReadCase{"F10.3", "   -5", -0.005},
        ReadCase{"F10.3", "      +.5", 0.5},
        ReadCase{"F10.3", "    1.0-05", 1.0e-5},   // exponent without its letter
        ReadCase{"F10.3", "   1.0E-05", 1.0e-5},
        ReadCase{"F10.3", "   1.0d+02", 100.0},
        ReadCase{"F10.3", "     12E1", 0.12},      // implied decimals, then the exponent
        ReadCase{"F10.3", "  2.5E-400", 0.0},      // underflow reads as zero
        ReadCase{"F10.3", "          ", 0.0},      // blank field
        ReadCase{"F10.3", "", 0.0},                // field beyond a short line
        ReadCase{"E12.3", "   0.123E+03", 123.0},
        ReadCase{"E12.3", "    -125E-02", -1.25e-3},
        ReadCase{"F8.2", "  21.256", 21.256},
        ReadCase{"22X,F10.3", "THERMAL EXPANSION .... 0.00001", 1.0e-5},
        ReadCase{"I5", "  -42", -42.0},            // an I field into a real target
        ReadCase{"I5", " 1 2 ", 12.0},
        ReadCase{"5X,F10.3", "    1       2.5", 2.5},
        ReadCase{"\"time=\",F5.1", "time=  7.5", 7.5}));  // a literal skips its length

TEST(Read, IntegersByColumn) {
    auto in = InputFile::fromText("t", "NUMBER OF NODES ......   12\n    7\n");
    // a and b start at -1 so that the 0 expected in b can only come from the read.
    int npt = 0, a = -1, b = -1;
    in->read("22X,I5", {&npt});
    in->read("2I5", {&a, &b});  // second field beyond the short line
    EXPECT_EQ(npt, 12);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(in->lineNumber(), 2);
}

TEST(Read, GroupRecordColumns) {
    // 25X,2I5,10X,I5: columns 26-30, 31-35 and 46-50
    auto in = InputFile::fromText("t", std::string(25, 'x') + "    3   12" + std::string(10, 'y') + "    2\n");
    int nskg = 0, nbrec = 0, iplc = 0;
    // The y's stand in columns 36-45. They are no numbers, so the read gets through only if 10X
    // steps over them.
    in->read("25X,2I5,10X,I5", {&nskg, &nbrec, &iplc});
    EXPECT_EQ(nskg, 3);
    EXPECT_EQ(nbrec, 12);
    EXPECT_EQ(iplc, 2);
}

TEST(Read, MoreTargetsThanFieldsContinueOnNextLines) {
    // twelve values in 10F8.2: two lines, the rest of the second ignored
    const std::string text =
        "   20.00   20.10   20.20   20.30   20.40   20.50   20.60   20.70   20.80   20.90\n"
        "   21.00   21.10   99.00 trailing\n"
        "    1   2.000    3\n";
    auto in = InputFile::fromText("t", text);
    // The targets are addresses of elements of t, so t gets its full size before they are taken
    // and must not grow afterwards.
    std::vector<double> t(12);
    std::vector<Target> targets;
    for (double& x : t) targets.emplace_back(&x);
    in->read("10F8.2", targets);
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(t[i], 20.0 + 0.1 * i) << i;
    EXPECT_EQ(in->lineNumber(), 2);
    int n = 0, ntp = 0;
    double time = 0;
    in->read("I5,F10.3,I5", {&n, &time, &ntp});
    EXPECT_EQ(n, 1);
    EXPECT_DOUBLE_EQ(time, 2.0);
    EXPECT_EQ(ntp, 3);
}

TEST(Read, NoTargetsAndSkipConsumeLines) {
    auto in = InputFile::fromText("t", "a\nb\nc\nd\ne\n");
    // A read without targets still uses up one line.
    in->read("10F8.2", {});
    EXPECT_EQ(in->lineNumber(), 1);
    // A count of zero or less reads nothing and leaves the line number alone.
    in->skip(0);
    in->skip(-3);
    EXPECT_EQ(in->lineNumber(), 1);
    in->skip(3);
    EXPECT_EQ(in->lineNumber(), 4);
    std::string s;
    in->read("A1", {&s});
    EXPECT_EQ(s, "e");
}

TEST(Read, CrLfLineEnds) {
    auto in = InputFile::fromText("t", "   12\r\nname\r\n");
    int i = 0;
    std::string s;
    in->read("I5", {&i});
    // A without a width takes all that is left of the line, so a carriage return that was not
    // removed would end up in s.
    in->read("A", {&s});
    EXPECT_EQ(i, 12);
    EXPECT_EQ(s, "name");
}

TEST(Read, TextFields) {
    auto in = InputFile::fromText("t", "nam=case1\nab\n");
    std::string nam, whole;
    in->read("\"nam=\",A10", {&nam});
    EXPECT_EQ(nam, "case1     ");  // padded past the short line
    // Without a width nothing is padded: 1X passes the "a" and the field is just "b".
    in->read("1X,A", {&whole});
    EXPECT_EQ(whole, "b");
}

TEST(Read, WrittenRecordsReadBack) {
    const char* fmt = "1X,I4,3F10.3,3(3X,I2),3X,I3";
    // Eight values for the eight data fields of the list, so they fill exactly one record and
    // lines[0] holds it all.
    const auto lines = formatRecords(fmt, std::vector<Value>{9LL, 1.0, 2.5, -0.75, 1LL, 0LL, 1LL, 17LL});
    auto in = InputFile::fromText("t", lines[0] + "\n");
    int n = 0, ib1 = 0, ib2 = 0, ib3 = 0, idn = 0;
    double x = 0, y = 0, z = 0;
    in->read(fmt, {&n, &x, &y, &z, &ib1, &ib2, &ib3, &idn});
    EXPECT_EQ(n, 9);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 2.5);
    EXPECT_DOUBLE_EQ(z, -0.75);
    // The three one-digit values are packed into one number: 1, 0, 1 gives 101, so a swapped or
    // lost field shows.
    EXPECT_EQ(ib1 * 100 + ib2 * 10 + ib3, 101);
    EXPECT_EQ(idn, 17);
}

TEST(Read, WholeRealIntoIntegerTarget) {
    auto in = InputFile::fromText("t", "  3.0\n");
    int i = 0;
    // A field with a point may go into an integer as long as its value is whole; 2.5 in the same
    // place stops the run.
    in->read("F5.0", {&i});
    EXPECT_EQ(i, 3);
}

TEST(Read, ProgrammingErrorsThrow) {
    // One line for each attempt below, so that none of them can run into end of file, which would
    // end the process instead of throwing.
    auto in = InputFile::fromText("t", "abc\nabc\nabc\n");
    int i = 0;
    std::string s;
    EXPECT_THROW(in->read("1X,\"lit\"", {&i}), std::invalid_argument);  // would never end
    // A text target for a number field, or the reverse, is a mistake of the caller and not of the
    // input, hence an exception and no fatal stop.
    EXPECT_THROW(in->read("I3", {&s}), std::invalid_argument);
    EXPECT_THROW(in->read("A3", {&i}), std::invalid_argument);
}

TEST(ReadList, NumbersAcrossLinesWithCommas) {
    auto in = InputFile::fromText("p.par", "1000.0, 2.0\n  10.0   trailing text is ignored\n    7\n");
    double pkn = 0, pcd1 = 0, pcd2 = 0;
    in->readList({&pkn, &pcd1, &pcd2});
    EXPECT_DOUBLE_EQ(pkn, 1000.0);
    EXPECT_DOUBLE_EQ(pcd1, 2.0);
    EXPECT_DOUBLE_EQ(pcd2, 10.0);
    int next = 0;
    in->read("I5", {&next});
    EXPECT_EQ(next, 7);
}

TEST(ReadList, SkipsEmptyLinesAndTakesExponents) {
    auto in = InputFile::fromText("p", "\n   \n1.5E3,,-2\n\n 4D-1 rest\n");
    double a = 0, c = 0;
    int b = 0;
    in->readList({&a, &b, &c});
    EXPECT_DOUBLE_EQ(a, 1500.0);
    EXPECT_EQ(b, -2);
    EXPECT_DOUBLE_EQ(c, 0.4);  // no implied decimals in free form
    EXPECT_EQ(in->lineNumber(), 5);
}

// --- errors ----------------------------------------------------------------

TEST(ReadDeath, EndOfFileNamesFileLineAndWhatWasRead) {
    EXPECT_FATAL("end of file on case\\.tpe after line 1.*10F8\\.2", {
        auto in = InputFile::fromText("case.tpe", "   20.00\n");
        std::vector<double> t(11);
        std::vector<Target> tg;
        for (double& x : t) tg.emplace_back(&x);
        in->read("10F8.2", tg);
    });
    EXPECT_FATAL("end of file on case\\.cpi after line 2", InputFile::fromText("case.cpi", "a\nb\n")->skip(3));
    EXPECT_FATAL("end of file on case\\.par after line 2", {
        double a = 0, b = 0;
        InputFile::fromText("case.par", "1.0\n\n")->readList({&a, &b});
    });
    EXPECT_FATAL("end of file on empty\\.cm after line 0", InputFile::fromText("empty.cm", "")->read("2I5", {}));
}

TEST(ReadDeath, BadIntegerFieldNamesColumnsAndExpectation) {
    // The columns come from the format: 22X passes 1-22, so I5 covers 23-27. The line number
    // counts the skipped title, and the text found is quoted with its blanks.
    EXPECT_FATAL(
        "bad numeric field in file case\\.cpi, line 2, columns 23-27: "
        "expected an integer \\(I5\\), found \"  1\\.5\"",
        {
            auto in = InputFile::fromText("case.cpi", "title\nNUMBER OF NODES ......  1.5\n");
            int n = 0;
            in->skip(1);
            in->read("22X,I5", {&n});
        });
}

struct BadCase {
    const char* format;
    const char* line;
    const char* pattern;
};

// Each pattern need only match a part of the message, so a case spells out just what it is about.
class BadField : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadField, StopsTheRun) {
    const auto& c = GetParam();
    EXPECT_FATAL(c.pattern, {
        double v = 0;
        InputFile::fromText("f", std::string(c.line) + "\n")->read(c.format, {&v});
    });
}

// Asterisks are what a Fortran program prints when a number does not fit its field. An exponent
// needs digits after it and a mantissa needs at least one digit. In 1-2-3 the first sign could
// begin an exponent, but the second has no reading. A value too large for a double stops the run,
// while one too small reads as zero.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadField,
    ::testing::Values(
        BadCase{"8X,F8.2", "   20.00********", "columns 9-16: expected a real number \\(F8\\.2\\), found \"\\*{8}\""},
        BadCase{"I5", "   1e", "columns 1-5: expected an integer \\(I5\\)"},
        BadCase{"I5", "    -", "an integer \\(I5\\)"},
        BadCase{"F10.3", "  12x45", "columns 1-10: expected a real number \\(F10\\.3\\), found \"  12x45\""},
        BadCase{"F10.3", "  1.2.3", "F10\\.3"},
        BadCase{"F10.3", "     1.0E", "F10\\.3"},
        BadCase{"F10.3", "   1.0E999", "F10\\.3"},   // too large for a double
        BadCase{"E12.3", "        .E+3", "E12\\.3"},
        BadCase{"5X,F10.3", "xxxxx  1-2-3", "columns 6-15"}));

TEST(ReadDeath, WrongKindInIntegerTargetAndFreeForm) {
    EXPECT_FATAL("expected a whole number \\(F5\\.1\\)", {
        int i = 0;
        InputFile::fromText("f", "  2.5\n")->read("F5.1", {&i});
    });
    // Free form has no format to name, and the columns are those of the number itself: in "  12,
    // 3.5" the 3.5 stands in 8-10.
    EXPECT_FATAL("file p\\.par, line 1, columns 8-10: expected an integer, found \"3\\.5\"", {
        int a = 0, b = 0;
        InputFile::fromText("p.par", "  12,  3.5\n")->readList({&a, &b});
    });
    EXPECT_FATAL("columns 1-3: expected a number, found \"abc\"", {
        double a = 0;
        InputFile::fromText("p.par", "abc\n")->readList({&a});
    });
}

TEST(ReadDeath, MissingFileIsNamed) {
    const auto dir = testing::freshDir("missing");
    const std::string path = (dir / "nope.cpi").string();
    EXPECT_FATAL("cannot open input file .*nope\\.cpi", InputFile::open(path));
}

TEST(Read, OpenReadsAFileFromDisk) {
    const auto dir = testing::freshDir("open");
    const auto path = dir / "case.cm";
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the file is opened.
        std::ofstream(path) << "title\n   12    3\n";
    }
    auto in = InputFile::open(path.string());
    EXPECT_EQ(in->name(), path.string());
    int npt = 0, nelc = 0;
    // Without a count, skip passes one line, the title.
    in->skip();
    in->read("2I5", {&npt, &nelc});
    EXPECT_EQ(npt, 12);
    EXPECT_EQ(nelc, 3);
}

// The reader remembers where each real came from, for the checks made after
// the whole input is read, and names a sign read as an exponent at once.
TEST(ReadWhere, RemembersTheFieldOfEachRealAndNamesASignExponent) {
    // In 5X,2F10.3 the second line splits into columns 6-15 with 24.-5 and 16-25 with 1.E25. The
    // third is one F8.3 field.
    auto in = InputFile::fromText("f.cpi", "title\n          24.-5     1.E25\n 0-00001\n");
    double a = 0, b = 0, c = 0;
    in->skip();
    ::testing::internal::CaptureStderr();
    in->read("5X,2F10.3", {&a, &b});
    in->read("F8.3", {&c});
    // A sign read as an exponent only warns, on standard error; the run goes on and the values are
    // stored.
    const std::string err = ::testing::internal::GetCapturedStderr();
    // 24.-5 is taken as 24 times 10 to the power -5.
    EXPECT_DOUBLE_EQ(a, 0.00024);
    // The mantissa is 0, so the value is 0 whatever the exponent. The warning below comes all the
    // same, since it depends on the spelling and not on the result.
    EXPECT_EQ(c, 0.0);
    EXPECT_NE(err.find("WARNING in f.cpi, line 2, columns 6-15: \"24.-5\" has a sign inside the number, which is "
                       "read as an exponent without its letter: it reads as 0.00024;"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("WARNING in f.cpi, line 3, columns 1-8: \"0-00001\" has a sign"), std::string::npos) << err;
    EXPECT_EQ(err.find("1.E25"), std::string::npos) << err;  // an exponent with its letter is no slip

    // The lookup goes by the address of the target, so it has to be the same variable that was
    // passed to read.
    const FieldRead* r = in->whereRead(&b);
    ASSERT_NE(r, nullptr);
    // The place is the whole field, blanks included, while the text kept with it is trimmed.
    EXPECT_EQ(r->where(in->name()), "f.cpi, line 2, columns 16-25");
    EXPECT_EQ(r->text, "1.E25");
    // Of the three reals only 1.E25 is listed as huge; 0.00024 and 0 are not.
    ASSERT_EQ(in->hugeValues().size(), 1u);
    EXPECT_EQ(in->hugeValues()[0].target, &b);
    EXPECT_EQ(in->whereRead(&c)->line, 3);
    // The second argument counts from 0 and the third is a width: 5 and 10 mean columns 6-15.
    EXPECT_EQ(in->fieldText(2, 5, 10), "24.-5");
    EXPECT_EQ(in->fieldText(9, 0, 10), "");
}

}  // namespace
}  // namespace ts::io
