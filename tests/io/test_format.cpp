// Parsing of field lists.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "io/records.hpp"

namespace ts::io {
namespace {

// The flattened list in a compact form: I4 F10.3 3X "txt" A70 A.
std::string flat(const Format& f) {
    std::string out;
    // fields() is already flat, with repeats and groups written out, so one plain loop sees each
    // field in the order it is used.
    for (const Field& x : f.fields()) {
        if (!out.empty()) out += ' ';
        switch (x.kind) {
            case Field::Kind::Int: out += "I" + std::to_string(x.width); break;
            case Field::Kind::Fixed:
                out += "F" + std::to_string(x.width) + "." + std::to_string(x.decimals);
                break;
            case Field::Kind::Exp:
                out += "E" + std::to_string(x.width) + "." + std::to_string(x.decimals);
                break;
            case Field::Kind::Skip: out += std::to_string(x.width) + "X"; break;
            // Width 0 marks an A without a width, which takes the rest of the line on reading.
            case Field::Kind::Chars: out += x.width ? "A" + std::to_string(x.width) : "A"; break;
            case Field::Kind::Literal:
                out += "\"" + x.text + "\"";
                // Reading steps over a literal by its width, so a width that differs from the text
                // length would shift the columns after it.
                EXPECT_EQ(x.width, static_cast<int>(x.text.size()));
                break;
        }
    }
    return out;
}

struct ParseCase {
    const char* text;
    const char* flattened;
};

class FormatParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FormatParse, FlattensRepeatsAndGroups) {
    EXPECT_EQ(flat(Format(GetParam().text)), GetParam().flattened);
}

// In 2(I1,2(1X,A)) the inner group gives 1X A 1X A, and the outer one repeats I1 with that twice,
// ten fields in all. The other cases fix the spelling: a blank separates like a comma, outer
// parentheses may stay, a doubled quote stands for one, X alone is 1X and small letters count as
// capitals.
INSTANTIATE_TEST_SUITE_P(
    Lists, FormatParse,
    ::testing::Values(
        ParseCase{"1X,I4,3F10.3,3(3X,I2),3X,I3",
                  "1X I4 F10.3 F10.3 F10.3 3X I2 3X I2 3X I2 3X I3"},
        ParseCase{"\"nam=\",A70", "\"nam=\" A70"},
        ParseCase{"E10.3 2I5", "E10.3 I5 I5"},
        ParseCase{"5X, 2F10.3", "5X F10.3 F10.3"},
        ParseCase{"2(I1,2(1X,A))", "I1 1X A 1X A I1 1X A 1X A"},
        ParseCase{"(I5,F10.3,I5)", "I5 F10.3 I5"},
        ParseCase{"1X,\" Day\"", "1X \" Day\""},
        ParseCase{"'it''s',\"say \"\"x\"\"\"", "\"it's\" \"say \"x\"\""},
        ParseCase{"X,i3,f8.2,e12.3,a2", "1X I3 F8.2 E12.3 A2"},
        ParseCase{"", ""}));

class FormatReject : public ::testing::TestWithParam<const char*> {};

TEST_P(FormatReject, ThrowsInvalidArgument) {
    // The constructor throws, so a bad list is found before a record is read or written with it.
    EXPECT_THROW(Format{GetParam()}, std::invalid_argument) << GetParam();
}

// The last two are well formed but too long when flattened: 1000(1000(I1)) would give a million
// fields.
INSTANTIATE_TEST_SUITE_P(Malformed, FormatReject,
                         ::testing::Values("I", "F10", "F10.", "E12", "E10.0", "I5.2", "I0", "0I5",
                                           "Q5", "I5,,I5", ",I5", "I5,", "(I5", "I5)", "()",
                                           "3'x'", "\"open", "''", "F10.3.2", "E12.3E2",
                                           "999999I5", "1000(1000(I1))"));

TEST(Format, HasDataFieldOnlyWithIFEOrA) {
    EXPECT_FALSE(Format("1X,\"NODE\"").hasDataField());
    EXPECT_FALSE(Format("").hasDataField());
    EXPECT_TRUE(Format("\"nam=\",A70").hasDataField());
    EXPECT_TRUE(Format("3X,E9.2").hasDataField());
    // text() gives the list as it was passed in, not the flattened form.
    EXPECT_EQ(Format("5X,2F10.3").text(), "5X,2F10.3");
}

}  // namespace
}  // namespace ts::io
