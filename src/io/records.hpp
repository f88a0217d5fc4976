#pragma once
// Fixed-column text records.
//
// Every file of the program is a sequence of lines whose fields are given by a
// field list in the classic notation:
//   Iw     integer right-justified in w columns
//   Fw.d   fixed point, w columns, d decimals
//   Ew.d   exponent form 0.ddddE+xx in w columns
//   nX     n columns skipped (input) or n blanks (output)
//   Aw     w characters (A alone: the whole value / rest of the line)
//   "txt"  literal text (output; skipped by its length on input); 'txt' too
//   a count before a field or a parenthesised group repeats it: 10F8.2, 3(3X,I2)
//
// Reading takes fields by column; blanks inside a numeric field are ignored; a
// blank field or a field beyond the end of a short line reads as zero; an F
// field without a decimal point has d implied decimals; an exponent may follow.
// A read that asks for more values than the list holds goes on with the same
// list on the next line; the rest of the last line read is ignored; a read of
// no values still consumes one line.
//
// Writing begins a new line per write; a list that runs out of fields starts
// again on a new line; a write with no values gives one empty line; a value
// too wide for its field is written as w asterisks.
//
// A read past the end of a file or a field that is not a number of the
// expected kind ends the run through fatalStop with a message that names the
// file, the line, the columns, what was expected and, when the reader has
// named it, the block being read.  A real read without a decimal point whose
// implied decimals change its value is reported on standard error with the
// value it became (the first few of each file), and so is a real whose sign
// inside the number is read as an exponent without its letter ("24.-5" reads
// as 0.00024).
//
// An input file remembers where each real it read into a place came from (the
// last read into that place), and every real of 1e20 or more, so that checks
// made after the whole input is read can name the line and columns.
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ts::io {

// One edit descriptor of a parsed field list.
struct Field {
    enum class Kind { Int, Fixed, Exp, Skip, Chars, Literal };
    Kind kind{};
    int width = 0;       // w (for Skip: n; for Literal: length of text)
    int decimals = 0;    // d of Fw.d and Ew.d
    std::string text;    // Literal only
};

// A parsed field list, flattened (repeat counts expanded).  Parsing a
// malformed list is a programming error and throws std::invalid_argument.
class Format {
public:
    Format(std::string_view text);  // NOLINT: implicit from a literal is the point
    Format(const char* text) : Format(std::string_view(text)) {}
    const std::vector<Field>& fields() const { return fields_; }
    const std::string& text() const { return text_; }
    bool hasDataField() const;  // at least one I, F, E or A field

private:
    std::string text_;
    std::vector<Field> fields_;
};

// A value to be written: an integer, a real or a text.
using Value = std::variant<long long, double, std::string>;

// Where a value read goes.
using Target = std::variant<int*, double*, std::string*>;

// Lines of a write, without line ends (pure formatting, used by OutputFile).
std::vector<std::string> formatRecords(const Format& fmt, std::span<const Value> values);
// One field alone, e.g. formatField(Field{Fixed, 10, 3}, 1.5) == "     1.500".
std::string formatInt(long long v, int width);
// printf into a string (a line of a text file or a message), up to 1023 characters.
std::string printed(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatFixed(double v, int width, int decimals);
std::string formatExp(double v, int width, int decimals);

// A real read of this magnitude or more is kept for the checks after the
// input (no length, modulus or temperature comes near it).
inline constexpr double HUGE_READ = 1e20;

// Where a real was read: line, first column (0-based), width and the field's
// text without blanks; value is what it was read as.
struct FieldRead {
    int line = 0;
    std::size_t col = 0;
    std::size_t width = 0;
    std::string text;
    double value = 0.0;
    const double* target = nullptr;
    // "<file>, line <n>, columns <a>-<b>"
    std::string where(const std::string& file) const;
};

// A sequential text file opened for reading, with line tracking for messages.
class InputFile {
public:
    // Opens a file; a file that cannot be opened ends the run naming the file.
    static std::unique_ptr<InputFile> open(const std::string& path);
    // Reads from a text held in memory (tests, and files read back).
    static std::unique_ptr<InputFile> fromText(const std::string& name, std::string text);

    const std::string& name() const { return name_; }
    int lineNumber() const { return line_; }  // number of the last line read (0 before the first)

    // Reads and throws away n lines (each must exist).
    void skip(int n = 1);
    // Reads values by the field list (see above).
    void read(const Format& fmt, std::span<const Target> targets);
    void read(const Format& fmt, std::initializer_list<Target> targets) {
        read(fmt, std::span<const Target>(targets.begin(), targets.size()));
    }
    // Free-form read: numbers separated by blanks or commas, across as many
    // lines as needed; the rest of the last line read is ignored.
    void readList(std::span<const Target> targets);
    void readList(std::initializer_list<Target> targets) {
        readList(std::span<const Target>(targets.begin(), targets.size()));
    }

    // What the following reads take, for the messages of a bad field or an
    // early end ("time points TIMES(k), placed by NPT = 9, ...").
    void setBlock(std::string block) { block_ = std::move(block); }
    const std::string& block() const { return block_; }

    // Notes a real read with implied decimals (file, line, columns, field
    // text, value); called by the field reader.
    void noteImpliedDecimals(std::size_t col, std::size_t width, std::string_view text, double value,
                             int decimals);
    // Notes a real whose sign inside the number was read as an exponent
    // without its letter; called by the field reader.
    void noteSignExponent(std::size_t col, std::size_t width, std::string_view text, double value);

    // Where the last real read into target came from; null if none was.
    const FieldRead* whereRead(const double* target) const;
    // Every real read whose magnitude is 1e20 or more, in the order read.
    const std::vector<FieldRead>& hugeValues() const { return huge_; }
    // The columns [col, col + width) of line n (1-based) as they stand in the
    // file, blanks removed; empty beyond the file or the line.
    std::string fieldText(int n, std::size_t col, std::size_t width) const;
    // Whether reads are remembered (by default they are); a block of many
    // values whose checks are made as it is read (a temperature block, the
    // history file read back step by step) is read without.
    void rememberReads(bool on) { remember_ = on; }
    // Remembers a real read into target (the field reader calls it).
    void noteRead(const double* target, std::size_t col, std::size_t width, std::string_view text, double value);

private:
    InputFile(std::string name, std::string text);
    // Next line into cur_ (without its line end); ends the run at end of file.
    const std::string& nextLine(const char* what);

    std::string name_;
    std::string text_;
    std::size_t pos_ = 0;
    int line_ = 0;
    std::string cur_;
    std::string block_;
    int impliedDecimals_ = 0;  // reals read with implied decimals so far
    int signExponents_ = 0;    // reals read with a sign as their exponent letter so far
    bool remember_ = true;     // noteRead keeps where each real came from
    std::unordered_map<const double*, FieldRead> reads_;
    std::vector<FieldRead> huge_;
};

// A sequential text file written from its start.  Every open OutputFile is
// known to fatalStop, which flushes it before the run ends.
class OutputFile {
public:
    // Creates the file or rewrites it from its start; a file that cannot be
    // created ends the run naming the file.
    static std::unique_ptr<OutputFile> create(const std::string& path);
    // The console (standard output).
    static OutputFile& console();
    // A file held in memory until it is known to be wanted: the input stage
    // writes the temperature history here while the input may still be
    // refused, and copies it to the real file afterwards.
    static std::unique_ptr<OutputFile> inMemory(const std::string& name);
    // What has been written so far (flushed first).
    std::string text();
    // Appends text as it stands (lines written elsewhere by the records).
    void append(std::string_view text);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& name() const { return name_; }
    void write(const Format& fmt, std::span<const Value> values);
    void write(const Format& fmt, std::initializer_list<Value> values) {
        write(fmt, std::span<const Value>(values.begin(), values.size()));
    }
    void flush();
    void close();

private:
    OutputFile(std::string name, std::FILE* fp, bool owned);
    std::string name_;
    std::FILE* fp_ = nullptr;
    bool owned_ = false;
    char* memory_ = nullptr;  // buffer of an in-memory file
    std::size_t memorySize_ = 0;
};

// Flushes every open output file (and the console).
void flushAll();

}  // namespace ts::io
