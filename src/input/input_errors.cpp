/*
 * Turns a broken limit into a located message that ends the run; the line number is the reader's
 * current one, so check before reading on.
 */
#include "input/input_errors.hpp"

#include "io/fatal.hpp"

namespace ts::input {

std::string at(const io::InputFile& f) {
    return f.name() + ", line " + std::to_string(f.lineNumber());
}

void reject(const std::string& where, const std::string& what) {
    fatalStop("INPUT ERROR in " + where + ": " + what);
}

void requireCapacity(const io::InputFile& f, const std::string& item, long long value, int limit,
                     const char* unit) {
    // A value equal to the limit fits, and negative counts pass too.
    if (value > limit) {
        reject(at(f), item + " = " + std::to_string(value) +
                          " exceeds the capacity of " + std::to_string(limit) + " " + unit);
    }
}

void skipLines(io::InputFile& f, int n) {
    // Counts such as NELH arrive without a sign check.
    if (n > 0) f.skip(n);
}

}  // namespace ts::input
