#pragma once
// The parameter and history file (".cpi") as a template: its counts, lifts,
// time points and where its temperature blocks and the strength and modulus
// tables stand, so that those lines can be rewritten while every other line
// stays as it is, byte for byte.
#include <optional>
#include <string>
#include <vector>

#include "heat/indexed.hpp"

namespace ts::heat {

struct HistoryTemplate {
    std::string path;
    std::vector<std::string> lines;    // line i + 1 without its end
    std::vector<std::string> endings;  // "\n", "\r\n" or "" (last line without end)
    int NPT = 0, NGRP = 0, NTIM = 0;
    List<int> IPLC;              // placing time point of each lift (a blank or 0 of the file: 1)
    List<double> TIMES;          // time of each time point [days]
    List<int> temperatureLine;   // first line of the temperature block of each time point
    int blockLines = 0;          // lines per temperature block
    List<int> strengthLine;      // first table line of each lift: columns 6-15 and 16-25
    List<int> modulusLine;       // first table line of each lift: columns 6-15
};

// Reads the template through the record library; a count, lift or time point
// that cannot be used ends the run naming the file and line.  A lift whose
// placing time point is blank or 0 is placed at the first time point, with a
// warning; the file's text keeps the field as it is.
HistoryTemplate readHistoryTemplate(const std::string& path);
// The same from a text held in memory, named path in messages.
HistoryTemplate readHistoryTemplateText(const std::string& path, const std::string& text);

// What to write into the template.  temperature(k, i) for time point k and
// node i; the tables, when present, by lift and time point.
struct HistoryFill {
    List<List<double>> temperature;                 // (k)(i)
    std::optional<List<List<double>>> modulus;      // (g)(k)
    std::optional<List<List<double>>> strength;     // (g)(k): joint strength, columns 16-25
    std::optional<List<List<double>>> compressive;  // (g)(k): columns 6-15, when given
};

// The template's text with the temperature blocks (and the tables given)
// rewritten in their layouts; every other line as it was.
std::string fillHistory(const HistoryTemplate& tpl, const HistoryFill& fill);

// A value for a 10-column table field with 3 decimals, in exponent form when
// it does not fit.
std::string tableField(double v);

}  // namespace ts::heat
