#include "io/records.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <cstdlib>
#include <stdexcept>

#include "io/fatal.hpp"

namespace ts::io {

// ---------------------------------------------------------------------------
// Field list parsing
// ---------------------------------------------------------------------------
namespace {

// Widths and repeat counts beyond this are certainly typing errors, and the
// bound keeps a flattened list small.
constexpr int kMaxNumber = 100000;
constexpr std::size_t kMaxFields = 100000;

class FormatParser {
public:
    explicit FormatParser(std::string_view text) : s_(text) {}

    std::vector<Field> parse() {
        std::vector<Field> out = list(0);
        if (pos_ != s_.size()) fail("unexpected ')'");
        return out;
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;

    [[noreturn]] void fail(const std::string& why) const {
        throw std::invalid_argument("bad field list \"" + std::string(s_) + "\" at position " +
                                    std::to_string(pos_ + 1) + ": " + why);
    }
    bool atEnd() const { return pos_ >= s_.size(); }
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }
    char peekUpper() const { return static_cast<char>(std::toupper(static_cast<unsigned char>(peek()))); }
    bool peekDigit() const { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }
    void skipBlanks() {
        while (!atEnd() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }

    int number() {
        if (!peekDigit()) fail("a number is missing");
        long long v = 0;
        while (peekDigit()) {
            v = v * 10 + (s_[pos_++] - '0');
            if (v > kMaxNumber) fail("number too large");
        }
        return static_cast<int>(v);
    }
    int positive() {
        int v = number();
        if (v == 0) fail("zero is not allowed here");
        return v;
    }

    // Items separated by commas and/or blanks, up to the end or a ')'.
    std::vector<Field> list(int depth) {
        std::vector<Field> out;
        bool needItem = false;  // a comma was just read
        for (;;) {
            skipBlanks();
            if (atEnd() || peek() == ')') {
                if (needItem) fail("an item is missing after ','");
                if (atEnd() && depth > 0) fail("missing ')'");
                return out;
            }
            if (peek() == ',') fail("an item is missing before ','");
            item(out, depth);
            if (out.size() > kMaxFields) fail("list too long");
            skipBlanks();
            needItem = peek() == ',';
            if (needItem) ++pos_;
        }
    }

    void item(std::vector<Field>& out, int depth) {
        if (peek() == '"' || peek() == '\'') {
            out.push_back(literal());
            return;
        }
        std::optional<int> count;
        if (peekDigit()) count = positive();
        if (peek() == '(') {
            ++pos_;
            std::vector<Field> group = list(depth + 1);
            if (peek() != ')') fail("missing ')'");
            ++pos_;
            if (group.empty()) fail("empty group");
            repeat(out, group, count.value_or(1));
            return;
        }
        if (peekUpper() == 'X') {
            ++pos_;
            out.push_back(Field{Field::Kind::Skip, count.value_or(1), 0, {}});
            return;
        }
        if (peek() == '"' || peek() == '\'') fail("a count cannot precede a literal");
        repeat(out, {descriptor()}, count.value_or(1));
    }

    static void repeat(std::vector<Field>& out, const std::vector<Field>& what, int count) {
        if (what.size() * static_cast<std::size_t>(count) > kMaxFields) {
            throw std::invalid_argument("bad field list: too many fields after repetition");
        }
        for (int i = 0; i < count; ++i) out.insert(out.end(), what.begin(), what.end());
    }

    // A quoted text; a doubled quote inside stands for one quote.
    Field literal() {
        const char q = s_[pos_++];
        std::string text;
        for (;;) {
            if (atEnd()) fail("unterminated literal");
            char c = s_[pos_++];
            if (c == q) {
                if (peek() != q) break;
                ++pos_;
            }
            text += c;
        }
        if (text.empty()) fail("empty literal");
        Field f{Field::Kind::Literal, static_cast<int>(text.size()), 0, std::move(text)};
        return f;
    }

    Field descriptor() {
        const char letter = peekUpper();
        if (letter == '\0') fail("a field is missing");
        ++pos_;
        switch (letter) {
            case 'I': {
                Field f{Field::Kind::Int, positive(), 0, {}};
                if (peek() == '.') fail("Iw.m is not supported");
                return f;
            }
            case 'F':
            case 'E': {
                Field f{letter == 'F' ? Field::Kind::Fixed : Field::Kind::Exp, positive(), 0, {}};
                if (peek() != '.') fail(std::string(1, letter) + "w.d needs its decimals");
                ++pos_;
                f.decimals = number();
                if (letter == 'E' && f.decimals == 0) fail("Ew.0 is not supported");
                if (peekUpper() == 'E') fail("exponent digit counts are not supported");
                return f;
            }
            case 'A':
                return Field{Field::Kind::Chars, peekDigit() ? positive() : 0, 0, {}};
            default:
                --pos_;
                fail(std::string("unknown field '") + s_[pos_] + "'");
        }
    }
};

bool isData(const Field& f) {
    return f.kind == Field::Kind::Int || f.kind == Field::Kind::Fixed ||
           f.kind == Field::Kind::Exp || f.kind == Field::Kind::Chars;
}

// The descriptor as written in a list, for messages: I5, F10.3, A70.
std::string describe(const Field& f) {
    switch (f.kind) {
        case Field::Kind::Int: return "I" + std::to_string(f.width);
        case Field::Kind::Fixed: return "F" + std::to_string(f.width) + "." + std::to_string(f.decimals);
        case Field::Kind::Exp: return "E" + std::to_string(f.width) + "." + std::to_string(f.decimals);
        case Field::Kind::Chars: return f.width > 0 ? "A" + std::to_string(f.width) : "A";
        case Field::Kind::Skip: return std::to_string(f.width) + "X";
        case Field::Kind::Literal: return "\"" + f.text + "\"";
    }
    return {};
}

}  // namespace

Format::Format(std::string_view text) : text_(text), fields_(FormatParser(text).parse()) {}

bool Format::hasDataField() const { return std::any_of(fields_.begin(), fields_.end(), isData); }

// ---------------------------------------------------------------------------
// Number formatting
// ---------------------------------------------------------------------------
namespace {

std::string stars(int width) { return std::string(static_cast<std::size_t>(std::max(width, 0)), '*'); }

std::string rightJustify(const std::string& s, int width) {
    if (static_cast<int>(s.size()) > width) return stars(width);
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

// Drops the optional zero of "0.xxx" (or "-0.xxx") when the text would not
// fit otherwise.
std::string fitOptionalZero(std::string s, int width) {
    if (static_cast<int>(s.size()) <= width) return s;
    const std::size_t at = (s[0] == '-') ? 1 : 0;
    if (s.compare(at, 2, "0.") == 0) s.erase(at, 1);
    return s;
}

std::string printf1(const char* fmt, int precision, double a) {
    const int n = std::snprintf(nullptr, 0, fmt, precision, a);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), fmt, precision, a);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// True when a >= 0 lies exactly halfway between two multiples of 10^q.
// printf rounds such exact ties to even; written numbers round them away
// from zero, as a reader of the files expects (0.125 in F5.2 is 0.13).
bool isTie(double a, int q) {
    if (q < 0) {
        // halfway at 10^q means a has exactly -q+1 decimals, ending in 5:
        // as a binary fraction, a * 2^(-q+1) is then an odd integer
        const double x = std::ldexp(a, -q + 1);
        return std::isfinite(x) && std::floor(x) == x && std::fmod(x, 2.0) == 1.0;
    }
    if (q > 22) return false;  // 10^q no longer exact; such ties do not arise in practice
    const double p = std::pow(10.0, q);
    return std::fmod(a, p) == p / 2;
}

// Rounds half away from zero at 10^q by moving an exact tie up one unit.
double awayFromZero(double a, int q) {
    return isTie(a, q) ? std::nextafter(a, std::numeric_limits<double>::infinity()) : a;
}

bool allZeroDigits(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return c >= '1' && c <= '9'; });
}

}  // namespace

std::string formatInt(long long v, int width) { return rightJustify(std::to_string(v), width); }

std::string formatFixed(double v, int width, int decimals) {
    if (!std::isfinite(v) || decimals < 0) return stars(width);
    const double a = awayFromZero(std::fabs(v), -decimals);
    // '#' keeps the point for F w.0, which always shows it
    std::string digits = printf1("%#.*f", decimals, a);
    const bool negative = std::signbit(v) && !allZeroDigits(digits);
    std::string s = negative ? "-" + digits : digits;
    return rightJustify(fitOptionalZero(std::move(s), width), width);
}

std::string formatExp(double v, int width, int decimals) {
    if (!std::isfinite(v) || decimals < 1) return stars(width);
    const double a0 = std::fabs(v);
    std::string mant(static_cast<std::size_t>(decimals), '0');
    int exponent = 0;
    if (a0 != 0) {
        // printf's d.ddde±x has the same significant digits as 0.dddE±(x+1)
        std::string e = printf1("%.*e", decimals - 1, a0);
        const int x = std::stoi(e.substr(e.find('e') + 1));
        const double a = awayFromZero(a0, x - (decimals - 1));
        if (a != a0) e = printf1("%.*e", decimals - 1, a);
        mant.clear();
        for (char c : e.substr(0, e.find('e'))) {
            if (c != '.') mant += c;
        }
        exponent = std::stoi(e.substr(e.find('e') + 1)) + 1;
    }
    const int ax = std::abs(exponent);
    if (ax > 999) return stars(width);
    std::string expo = ax <= 99 ? "E" : "";  // three exponent digits leave no room for the letter
    expo += exponent < 0 ? '-' : '+';
    expo += (ax < 10 ? "0" : "") + std::to_string(ax);
    std::string s = (std::signbit(v) && a0 != 0 ? "-0." : "0.") + mant + expo;
    return rightJustify(fitOptionalZero(std::move(s), width), width);
}

// ---------------------------------------------------------------------------
// Writing records
// ---------------------------------------------------------------------------
namespace {

[[noreturn]] void mismatch(const Field& f, const char* what) {
    throw std::invalid_argument("a " + std::string(what) + " value cannot be written in field " + describe(f));
}

// A real in an I field is written rounded to the nearest integer (halves
// away from zero); an integer in an F or E field is written as a real.
std::string formatInIntField(const Value& v, const Field& f) {
    if (const auto* i = std::get_if<long long>(&v)) return formatInt(*i, f.width);
    if (const auto* d = std::get_if<double>(&v)) {
        const double r = std::round(*d);
        if (!std::isfinite(r) || std::fabs(r) >= 9.2e18) return stars(f.width);
        return formatInt(static_cast<long long>(r), f.width);
    }
    mismatch(f, "text");
}

double asReal(const Value& v, const Field& f) {
    if (const auto* i = std::get_if<long long>(&v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    mismatch(f, "text");
}

// Aw writes the text left-justified, blank-padded or cut to w columns; A alone
// writes the whole text.
std::string formatChars(const Value& v, const Field& f) {
    const auto* t = std::get_if<std::string>(&v);
    if (t == nullptr) mismatch(f, "numeric");
    if (f.width == 0) return *t;
    std::string s = t->substr(0, static_cast<std::size_t>(f.width));
    s.resize(static_cast<std::size_t>(f.width), ' ');
    return s;
}

std::string formatValue(const Value& v, const Field& f) {
    switch (f.kind) {
        case Field::Kind::Int: return formatInIntField(v, f);
        case Field::Kind::Fixed: return formatFixed(asReal(v, f), f.width, f.decimals);
        case Field::Kind::Exp: return formatExp(asReal(v, f), f.width, f.decimals);
        case Field::Kind::Chars: return formatChars(v, f);
        default: return {};
    }
}

}  // namespace

std::vector<std::string> formatRecords(const Format& fmt, std::span<const Value> values) {
    const auto& fields = fmt.fields();
    if (!values.empty() && !fmt.hasDataField()) {
        throw std::invalid_argument("field list \"" + fmt.text() + "\" has no field for the values");
    }
    std::vector<std::string> lines;
    std::string cur;
    std::size_t next = 0;  // next value to write
    std::size_t fi = 0;    // next field of the list
    for (;;) {
        if (fi == fields.size()) {
            if (next == values.size()) break;
            lines.push_back(std::move(cur));  // the list starts again on a new line
            cur.clear();
            fi = 0;
        }
        const Field& f = fields[fi++];
        if (isData(f)) {
            // output stops at the first data field left without a value;
            // literals and blanks before it are still written
            if (next == values.size()) break;
            cur += formatValue(values[next++], f);
        } else if (f.kind == Field::Kind::Skip) {
            cur.append(static_cast<std::size_t>(f.width), ' ');
        } else {
            cur += f.text;
        }
    }
    lines.push_back(std::move(cur));
    return lines;
}

// ---------------------------------------------------------------------------
// Reading records
// ---------------------------------------------------------------------------
namespace {

std::string stripBlanks(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != ' ') out += c;
    }
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [sign]digits, within int range.
std::optional<int> parseInt(std::string_view s) {
    if (s.empty()) return 0;
    const std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == s.size() || !isDigit(s[i])) return std::nullopt;
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    int v = 0;
    auto [p, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::size_t takeDigits(std::string_view s, std::size_t& i, std::string& into) {
    const std::size_t start = i;
    while (i < s.size() && isDigit(s[i])) into += s[i++];
    return i - start;
}

// Exponent part: E, D (either case) with an optional sign, or a sign alone
// (1.0-05).  Saturates far beyond the range of a double.
std::optional<long long> parseExponent(std::string_view s, std::size_t& i) {
    if (i == s.size()) return 0;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    if (c == 'E' || c == 'D') ++i;
    else if (c != '+' && c != '-') return std::nullopt;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::string digits;
    if (takeDigits(s, i, digits) == 0 || i != s.size()) return std::nullopt;
    long long e = 0;
    for (char d : digits) e = std::min(e * 10 + (d - '0'), 100000LL);
    return negative ? -e : e;
}

// A real as read from a field of d decimals: without a point the last d
// digits are decimals.  Blanks must already be removed; empty reads as zero.
std::optional<double> parseReal(std::string_view s, int decimals) {
    if (s.empty()) return 0.0;
    std::size_t i = 0;
    std::string text;
    if (s[0] == '+' || s[0] == '-') {
        if (s[0] == '-') text += '-';
        ++i;
    }
    std::string digits;
    std::size_t n = takeDigits(s, i, digits);
    long long shift = -decimals;  // decimal exponent of the last digit
    if (i < s.size() && s[i] == '.') {
        ++i;
        const std::size_t frac = takeDigits(s, i, digits);
        n += frac;
        shift = -static_cast<long long>(frac);
    }
    if (n == 0) return std::nullopt;
    const auto exponent = parseExponent(s, i);
    if (!exponent) return std::nullopt;
    const long long e = *exponent + shift;
    text += digits + "e" + std::to_string(e);
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // underflow reads as zero; overflow is not a number we can hold
        if (e + static_cast<long long>(digits.size()) < 0) return 0.0;
        return std::nullopt;
    }
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string expectedText(const Field& f, bool wholeNumber) {
    const std::string d = " (" + describe(f) + ")";
    if (f.kind == Field::Kind::Int) return "an integer" + d;
    return (wholeNumber ? "a whole number" : "a real number") + d;
}

[[noreturn]] void badField(const InputFile& in, std::size_t col, std::size_t width,
                           const std::string& expected, std::string_view found) {
    std::ostringstream m;
    m << "bad numeric field in file " << in.name() << ", line " << in.lineNumber() << ", columns "
      << col + 1 << "-" << col + width << ": expected " << expected << ", found \"" << found << "\"";
    if (!in.block().empty()) m << "; reading " << in.block();
    fatalStop(m.str());
}

// The columns [col, col + width) of a line; a short line gives what it has.
std::string_view columns(const std::string& line, std::size_t col, std::size_t width) {
    if (col >= line.size()) return {};
    return std::string_view(line).substr(col, width);
}

// A real field with decimals but no decimal point, whose implied decimals
// change what the digits say ("6" in F10.3 is 0.006).
bool impliedDecimalsMatter(const Field& f, const std::string& s, double v) {
    if (f.decimals == 0 || s.find('.') != std::string::npos) return false;
    return v != 0.0 && std::isfinite(v);
}

// A sign after a digit or the point with no exponent letter before it: the
// sign starts an exponent ("24.-5" is 24.E-5).
bool signIsExponent(const std::string& s) {
    for (std::size_t p = 1; p < s.size(); ++p) {
        if (s[p] != '+' && s[p] != '-') continue;
        return isDigit(s[p - 1]) || s[p - 1] == '.';
    }
    return false;
}

// Reads one numeric field into an int or double target.
void readNumber(InputFile& in, const Field& f, std::string_view raw, std::size_t col,
                const Target& t) {
    const std::string s = stripBlanks(raw);
    if (auto* ip = std::get_if<int*>(&t)) {
        if (f.kind == Field::Kind::Int) {
            auto v = parseInt(s);
            if (!v) badField(in, col, f.width, expectedText(f, false), raw);
            **ip = *v;
            return;
        }
        // an F or E field read into an integer must hold a whole number
        auto v = parseReal(s, f.decimals);
        if (!v || std::floor(*v) != *v || std::fabs(*v) > INT_MAX) {
            badField(in, col, f.width, expectedText(f, true), raw);
        }
        **ip = static_cast<int>(*v);
        return;
    }
    auto* dp = std::get_if<double*>(&t);
    if (dp == nullptr) throw std::invalid_argument("a text target cannot take field " + describe(f));
    std::optional<double> v;
    if (f.kind == Field::Kind::Int) {
        if (auto i = parseInt(s)) v = *i;
    } else {
        v = parseReal(s, f.decimals);
    }
    if (!v) badField(in, col, f.width, expectedText(f, false), raw);
    const auto width = static_cast<std::size_t>(f.width);
    if (f.kind != Field::Kind::Int && impliedDecimalsMatter(f, s, *v))
        in.noteImpliedDecimals(col, width, s, *v, f.decimals);
    if (f.kind != Field::Kind::Int && signIsExponent(s)) in.noteSignExponent(col, width, s, *v);
    in.noteRead(*dp, col, width, s, *v);
    **dp = *v;
}

// Aw gives w columns, blank-padded past the end of a short line; A alone
// gives the rest of the line.
void readChars(const Field& f, const std::string& line, std::size_t col, const Target& t) {
    auto* sp = std::get_if<std::string*>(&t);
    if (sp == nullptr) throw std::invalid_argument("a numeric target cannot take field " + describe(f));
    if (f.width == 0) {
        **sp = std::string(columns(line, col, std::string::npos));
        return;
    }
    std::string s(columns(line, col, static_cast<std::size_t>(f.width)));
    s.resize(static_cast<std::size_t>(f.width), ' ');
    **sp = std::move(s);
}

}  // namespace

std::unique_ptr<InputFile> InputFile::open(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fatalStop("cannot open input file " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return std::unique_ptr<InputFile>(new InputFile(path, text.str()));
}

std::unique_ptr<InputFile> InputFile::fromText(const std::string& name, std::string text) {
    return std::unique_ptr<InputFile>(new InputFile(name, std::move(text)));
}

InputFile::InputFile(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}

const std::string& InputFile::nextLine(const char* what) {
    if (pos_ >= text_.size()) {
        fatalStop("end of file on " + name_ + " after line " + std::to_string(line_) + ", while reading " + what +
                  (block_.empty() ? "" : "; reading " + block_));
    }
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    cur_.assign(text_, pos_, end - pos_);
    if (!cur_.empty() && cur_.back() == '\r') cur_.pop_back();
    pos_ = end + 1;
    ++line_;
    return cur_;
}

void InputFile::noteImpliedDecimals(std::size_t col, std::size_t width, std::string_view text, double value,
                                    int decimals) {
    constexpr int shown = 5;  // a file written without points would flood the screen
    ++impliedDecimals_;
    if (impliedDecimals_ > shown) return;
    std::ostringstream m;
    m << "WARNING in " << name_ << ", line " << line_ << ", columns " << col + 1 << "-" << col + width << ": \""
      << text << "\" has no decimal point and reads as " << value << " (the last " << decimals
      << " digits of the field are decimals); write the point if another value is meant";
    if (impliedDecimals_ == shown) m << " (further fields of this file without a point are not listed)";
    warn(m.str());
}

void InputFile::noteSignExponent(std::size_t col, std::size_t width, std::string_view text, double value) {
    constexpr int shown = 5;
    ++signExponents_;
    if (signExponents_ > shown) return;
    std::ostringstream m;
    m << "WARNING in " << name_ << ", line " << line_ << ", columns " << col + 1 << "-" << col + width << ": \""
      << text << "\" has a sign inside the number, which is read as an exponent without its letter: it reads as "
      << value << "; write the E if that is meant (\"1.5E-5\"), or mend the field";
    if (signExponents_ == shown) m << " (further such fields of this file are not listed)";
    warn(m.str());
}

void InputFile::noteRead(const double* target, std::size_t col, std::size_t width, std::string_view text,
                         double value) {
    if (!remember_) return;
    FieldRead r{line_, col, width, std::string(text), value, target};
    if (std::fabs(value) >= HUGE_READ) huge_.push_back(r);
    reads_[target] = std::move(r);
}

const FieldRead* InputFile::whereRead(const double* target) const {
    const auto it = reads_.find(target);
    return it == reads_.end() ? nullptr : &it->second;
}

std::string InputFile::fieldText(int n, std::size_t col, std::size_t width) const {
    if (n < 1) return {};
    std::size_t pos = 0;
    for (int i = 1; i < n; ++i) {
        pos = text_.find('\n', pos);
        if (pos == std::string::npos) return {};
        ++pos;
    }
    if (pos > text_.size()) return {};
    std::size_t end = text_.find('\n', pos);
    if (end == std::string::npos) end = text_.size();
    std::string line = text_.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return stripBlanks(columns(line, col, width));
}

std::string FieldRead::where(const std::string& file) const {
    return file + ", line " + std::to_string(line) + ", columns " + std::to_string(col + 1) + "-" +
           std::to_string(col + width);
}

void InputFile::skip(int n) {
    for (int i = 0; i < n; ++i) nextLine("a line to skip");
}

void InputFile::read(const Format& fmt, std::span<const Target> targets) {
    const std::string what = "a record " + fmt.text();
    if (targets.empty()) {
        nextLine(what.c_str());
        return;
    }
    if (!fmt.hasDataField()) {
        throw std::invalid_argument("field list \"" + fmt.text() + "\" has no field for the targets");
    }
    const auto& fields = fmt.fields();
    std::size_t next = 0;
    while (next < targets.size()) {
        const std::string& line = nextLine(what.c_str());
        std::size_t col = 0;
        for (std::size_t fi = 0; fi < fields.size() && next < targets.size(); ++fi) {
            const Field& f = fields[fi];
            if (f.kind == Field::Kind::Chars) {
                readChars(f, line, col, targets[next++]);
                col = f.width == 0 ? std::max(col, line.size()) : col + static_cast<std::size_t>(f.width);
                continue;
            }
            const auto w = static_cast<std::size_t>(f.width);
            if (isData(f)) readNumber(*this, f, columns(line, col, w), col, targets[next++]);
            col += w;  // X and literals skip their length
        }
    }
}

// ---------------------------------------------------------------------------
// Free-form reading
// ---------------------------------------------------------------------------
void InputFile::readList(std::span<const Target> targets) {
    if (targets.empty()) {
        nextLine("a free-form list");
        return;
    }
    std::size_t next = 0;
    while (next < targets.size()) {
        const std::string& line = nextLine("a free-form list of numbers");
        std::size_t i = 0;
        while (next < targets.size()) {
            auto isSep = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
            while (i < line.size() && isSep(line[i])) ++i;
            if (i == line.size()) break;  // on to the next line
            const std::size_t start = i;
            while (i < line.size() && !isSep(line[i])) ++i;
            const std::string_view tok = std::string_view(line).substr(start, i - start);
            const Target& t = targets[next++];
            if (auto* ip = std::get_if<int*>(&t)) {
                auto v = parseInt(tok);
                if (!v) badField(*this, start, tok.size(), "an integer", tok);
                **ip = *v;
            } else if (auto* dp = std::get_if<double*>(&t)) {
                auto v = parseReal(tok, 0);
                if (!v) badField(*this, start, tok.size(), "a number", tok);
                if (signIsExponent(std::string(tok))) noteSignExponent(start, tok.size(), tok, *v);
                noteRead(*dp, start, tok.size(), tok, *v);
                **dp = *v;
            } else {
                throw std::invalid_argument("a free-form read takes numbers only");
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Output files
// ---------------------------------------------------------------------------
namespace {

// Every open output file, so that a fatal stop can flush them all.  Built on
// first use, before the console's static, so it outlives every file.
std::vector<OutputFile*>& registry() {
    static std::vector<OutputFile*> files;
    return files;
}

void forget(OutputFile* f) {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), f), r.end());
}

}  // namespace

OutputFile::OutputFile(std::string name, std::FILE* fp, bool owned)
    : name_(std::move(name)), fp_(fp), owned_(owned) {
    registry().push_back(this);
}

OutputFile::~OutputFile() {
    close();
    std::free(memory_);  // open_memstream's buffer, owned after the close
}

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path) {
    std::FILE* fp = std::fopen(path.c_str(), "w");
    if (fp == nullptr) fatalStop("cannot create output file " + path);
    return std::unique_ptr<OutputFile>(new OutputFile(path, fp, true));
}

std::unique_ptr<OutputFile> OutputFile::inMemory(const std::string& name) {
    auto f = std::unique_ptr<OutputFile>(new OutputFile(name, nullptr, true));
    f->fp_ = open_memstream(&f->memory_, &f->memorySize_);
    if (f->fp_ == nullptr) fatalStop("cannot hold " + name + " in memory");
    return f;
}

std::string OutputFile::text() {
    if (fp_ != nullptr) std::fflush(fp_);
    return memory_ != nullptr ? std::string(memory_, memorySize_) : std::string();
}

void OutputFile::append(std::string_view text) {
    if (fp_ == nullptr) throw std::logic_error("write to closed file " + name_);
    if (std::fwrite(text.data(), 1, text.size(), fp_) != text.size()) fatalStop("cannot write to file " + name_);
}

OutputFile& OutputFile::console() {
    registry();  // constructed first, destroyed last
    static OutputFile con("console", stdout, false);
    return con;
}

void OutputFile::write(const Format& fmt, std::span<const Value> values) {
    if (fp_ == nullptr) throw std::logic_error("write to closed file " + name_);
    for (const std::string& line : formatRecords(fmt, values)) {
        if (std::fputs(line.c_str(), fp_) == EOF || std::fputc('\n', fp_) == EOF) {
            std::FILE* failed = fp_;
            fp_ = nullptr;  // nothing more goes to it, not even from the fatal stop
            forget(this);
            if (owned_) std::fclose(failed);
            fatalStop("cannot write to file " + name_);
        }
    }
}

void OutputFile::flush() {
    if (fp_ != nullptr) std::fflush(fp_);
}

void OutputFile::close() {
    if (fp_ == nullptr) return;
    forget(this);
    if (owned_) {
        std::fclose(fp_);
    } else {
        std::fflush(fp_);
    }
    fp_ = nullptr;
}

void flushAll() {
    for (OutputFile* f : registry()) f->flush();
    std::fflush(stdout);
}

std::string printed(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

}  // namespace ts::io
