// Formatting of fields and of whole written records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/records.hpp"

namespace ts::io {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct RealCase {
    double v;
    int w, d;
    const char* expected;
};

class FixedField : public ::testing::TestWithParam<RealCase> {};

TEST_P(FixedField, Writes) {
    const auto& c = GetParam();
    EXPECT_EQ(formatFixed(c.v, c.w, c.d), c.expected) << c.v << " in F" << c.w << "." << c.d;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedField,
    ::testing::Values(
        RealCase{1.5, 10, 3, "     1.500"},
        RealCase{21.256, 8, 2, "   21.26"},        // rounded to the field's decimals
        RealCase{0.5, 6, 3, " 0.500"},             // a 0 before the point below 1
        RealCase{-0.75, 10, 3, "    -0.750"},
        RealCase{0.5, 4, 3, ".500"},               // the 0 goes only when it would not fit
        RealCase{-0.5, 5, 3, "-.500"},
        RealCase{0.5, 3, 3, "***"},
        RealCase{-0.0004, 6, 3, " 0.000"},         // rounded zero has no minus sign
        RealCase{-0.0, 6, 2, "  0.00"},
        RealCase{100001.0, 10, 3, "100001.000"},   // exactly ten columns
        RealCase{-100000.0, 10, 3, "**********"},  // would need eleven
        RealCase{99999.996, 8, 2, "********"},     // rounding carries past the width
        RealCase{0.125, 5, 2, " 0.13"},            // exact halves go away from zero
        RealCase{-0.125, 5, 2, "-0.13"},
        RealCase{0.375, 5, 2, " 0.38"},
        RealCase{2.5, 4, 0, "  3."},               // F w.0 keeps its point
        RealCase{1e300, 10, 3, "**********"},
        RealCase{kNaN, 8, 2, "********"},
        RealCase{-kInf, 8, 2, "********"}));

class ExpField : public ::testing::TestWithParam<RealCase> {};

TEST_P(ExpField, Writes) {
    const auto& c = GetParam();
    EXPECT_EQ(formatExp(c.v, c.w, c.d), c.expected) << c.v << " in E" << c.w << "." << c.d;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpField,
    ::testing::Values(
        RealCase{123.456, 12, 3, "   0.123E+03"},
        RealCase{0.0, 12, 3, "   0.000E+00"},
        RealCase{-0.0, 10, 3, " 0.000E+00"},
        RealCase{-0.00125, 12, 3, "  -0.125E-02"},
        RealCase{0.99999, 10, 3, " 0.100E+01"},  // rounding carries into the exponent
        RealCase{1.0, 10, 3, " 0.100E+01"},
        RealCase{0.1, 10, 3, " 0.100E+00"},
        RealCase{0.125, 10, 2, "  0.13E+00"},   // exact half below the point
        RealCase{2500.0, 10, 1, "   0.3E+04"},  // exact half above the point
        RealCase{1.5e-100, 10, 3, " 0.150E-99"},
        RealCase{1.5e-101, 10, 3, " 0.150-100"},  // three exponent digits drop the letter
        RealCase{-2.5e120, 10, 3, "-0.250+121"},
        RealCase{-123.456, 9, 3, "-.123E+03"},
        RealCase{-123.456, 8, 3, "********"},
        RealCase{kNaN, 12, 3, "************"},
        RealCase{kInf, 12, 3, "************"}));

TEST(IntField, RightJustifiedOrAsterisks) {
    EXPECT_EQ(formatInt(42, 5), "   42");
    EXPECT_EQ(formatInt(-1234, 5), "-1234");
    EXPECT_EQ(formatInt(0, 3), "  0");
    EXPECT_EQ(formatInt(123456, 5), "*****");
    EXPECT_EQ(formatInt(-12345, 5), "*****");
}

std::vector<std::string> records(const Format& f, std::initializer_list<Value> v) {
    return formatRecords(f, std::span<const Value>(v.begin(), v.size()));
}

using Lines = std::vector<std::string>;

TEST(WriteRecord, NodeTableRecordIs56Characters) {
    const auto out = records("1X,I4,3F10.3,3(3X,I2),3X,I3", {9, 1.0, 2.5, -0.75, 1, 1, 1, 0});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "    9     1.000     2.500    -0.750    1    1    1     0");
    EXPECT_EQ(out[0].size(), 56u);
}

TEST(WriteRecord, ListRestartsOnNewLineWhenValuesRemain) {
    std::vector<Value> v;
    for (int i = 1; i <= 25; ++i) v.emplace_back(i + 0.5);
    const auto out = formatRecords("10F8.2", v);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].size(), 80u);
    EXPECT_EQ(out[1].size(), 80u);
    EXPECT_EQ(out[2], "   21.50   22.50   23.50   24.50   25.50");
    EXPECT_EQ(out[1].substr(0, 8), "   11.50");
}

TEST(WriteRecord, SevenPerLineInE12) {
    std::vector<Value> v(8, Value{-0.00125});
    const auto out = formatRecords("7E12.3", v);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].size(), 84u);
    EXPECT_EQ(out[1], "  -0.125E-02");
}

TEST(WriteRecord, NoValuesGiveOneLineUpToTheFirstDataField) {
    EXPECT_EQ(records("7E12.3", {}), Lines{""});
    EXPECT_EQ(records("", {}), Lines{""});
    EXPECT_EQ(records("1X,\"NODE    COOD X\"", {}), Lines{" NODE    COOD X"});
    EXPECT_EQ(records("\"nam=\",A70", {}), Lines{"nam="});
}

TEST(WriteRecord, StopsAtFirstDataFieldWithoutValue) {
    // literals after the last value are written, up to the next data field
    EXPECT_EQ(records("1X,F10.3,\" Day\"", {1.5}), Lines{"      1.500 Day"});
    EXPECT_EQ(records("\"x=\",I3,\" y=\",I3,\" z\"", {1LL}), Lines{"x=  1 y="});
    EXPECT_EQ(records("I5,F10.3,I5", {0LL, 0.5, 10LL}), Lines{"    0     0.500   10"});
}

TEST(WriteRecord, TextFields) {
    const auto nam = records("\"nam=\",A70", {std::string("case1")});
    ASSERT_EQ(nam.size(), 1u);
    EXPECT_EQ(nam[0], "nam=case1" + std::string(65, ' '));
    EXPECT_EQ(records("A3,\"|\"", {std::string("abcdef")}), Lines{"abc|"});
    EXPECT_EQ(records("A,\"|\"", {std::string("abcdef")}), Lines{"abcdef|"});
}

TEST(WriteRecord, IntegersAndRealsCrossFieldKinds) {
    // reals in I fields round half away from zero; integers in F/E are reals
    EXPECT_EQ(records("3I4", {2.5, -2.5, 1e30}), Lines{"   3  -3****"});
    EXPECT_EQ(records("F6.2,E10.2", {7LL, 7LL}), Lines{"  7.00  0.70E+01"});
}

TEST(WriteRecord, MismatchedValuesAreProgrammingErrors) {
    EXPECT_THROW(records("F8.2", {std::string("x")}), std::invalid_argument);
    EXPECT_THROW(records("A8", {1.0}), std::invalid_argument);
    EXPECT_THROW(records("1X,\"txt\"", {1.0}), std::invalid_argument);
}

}  // namespace
}  // namespace ts::io
