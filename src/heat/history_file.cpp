#include "heat/history_file.hpp"

#include <fstream>
#include <sstream>

#include "input/input_errors.hpp"
#include "input/input_rules.hpp"
#include "io/fatal.hpp"
#include "io/records.hpp"

namespace ts::heat {

namespace {

int readCount(io::InputFile& cpi) {
    int v = 0;
    cpi.read("22X,I5", {&v});
    return v;
}

void splitLines(const std::string& text, HistoryTemplate& t) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string ending = "\n";
        if (end == std::string::npos) end = text.size(), ending = "";
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back(), ending = "\r\n";
        t.lines.push_back(line);
        t.endings.push_back(ending);
        pos = end + 1;
    }
}

// Columns [from, from + width) of a line replaced by text; a short line is
// padded with blanks up to them.
void putColumns(std::string& line, std::size_t from, const std::string& text) {
    if (line.size() < from + text.size()) line.resize(from + text.size(), ' ');
    line.replace(from, text.size(), text);
}

}  // namespace

HistoryTemplate readHistoryTemplate(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fatalStop("cannot open input file " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return readHistoryTemplateText(path, text.str());
}

HistoryTemplate readHistoryTemplateText(const std::string& path, const std::string& s) {
    HistoryTemplate t;
    t.path = path;
    splitLines(s, t);
    auto cpi = io::InputFile::fromText(path, s);

    cpi->skip(4);  // title lines
    t.NPT = readCount(*cpi);
    const std::string nptAt = input::at(*cpi);
    const int NELH = readCount(*cpi);
    const int NSS = readCount(*cpi);
    const int NSKP = readCount(*cpi);
    readCount(*cpi);
    t.NGRP = readCount(*cpi);
    const std::string ngrpAt = input::at(*cpi);
    readCount(*cpi);
    readCount(*cpi);
    t.NTIM = readCount(*cpi);
    const std::string ntimAt = input::at(*cpi);
    if (t.NPT < 1) input::reject(nptAt, "NPT = " + std::to_string(t.NPT) + ": the section needs nodes");
    if (t.NGRP < 1) input::reject(ngrpAt, "NGRP = " + std::to_string(t.NGRP) + ": at least one lift is needed");
    if (t.NTIM < 1) input::reject(ntimAt, "NTIM = " + std::to_string(t.NTIM) + ": at least one time point is needed");
    cpi->skip(1 + 2 + 1 + 4);  // expansion coefficient, 2 lines, bar modulus, 4 lines
    input::skipLines(*cpi, t.NPT);
    cpi->skip(3);
    input::skipLines(*cpi, NELH);
    cpi->skip(3);
    input::skipLines(*cpi, NSS);
    cpi->skip(3);

    t.IPLC.resize(t.NGRP);
    List<int> NSKG(t.NGRP), NBREC(t.NGRP);
    List<std::string> iplcAt(t.NGRP);
    for (int g = 1; g <= t.NGRP; ++g) {
        cpi->read("25X,2I5,10X,I5", {&NSKG(g), &NBREC(g), &t.IPLC(g)});
        iplcAt(g) = input::atColumns(*cpi, 46, 50);
    }
    for (int g = 1; g <= t.NGRP; ++g) {
        cpi->skip(2);
        input::skipLines(*cpi, NSKG(g));
    }
    cpi->skip(3);
    input::skipLines(*cpi, NSKP);
    for (int g = 1; g <= t.NGRP; ++g) {
        cpi->skip(2);
        input::skipLines(*cpi, NBREC(g));
    }
    cpi->skip(3);

    t.TIMES.resize(t.NTIM);
    for (int k = 1; k <= t.NTIM; ++k) {
        cpi->read("5X,F10.3", {&t.TIMES(k)});
        if (k > 1 && t.TIMES(k) < t.TIMES(k - 1)) {
            input::reject(input::at(*cpi), "time point " + std::to_string(k) + " (day " + tableField(t.TIMES(k)) +
                                          ") lies before the time point ahead of it");
        }
    }
    for (int g = 1; g <= t.NGRP; ++g) {
        // a blank field places the lift from the start, in the stress
        // analysis and the heat analysis alike
        input::checkPlacement(iplcAt(g), g, t.IPLC(g), t.NTIM);
        if (t.IPLC(g) == 0) t.IPLC(g) = 1;
    }
    cpi->skip(2);

    t.blockLines = (t.NPT + 9) / 10;
    // each block: its heading lines, then its records; note the line of the first record
    auto firstLines = [&](List<int>& first, int count, int heading, int lines) {
        first.resize(count);
        for (int i = 1; i <= count; ++i) {
            cpi->skip(heading);
            first(i) = cpi->lineNumber() + 1;
            cpi->skip(lines);
        }
    };
    firstLines(t.temperatureLine, t.NTIM, 1, t.blockLines);
    cpi->skip(2);
    firstLines(t.strengthLine, t.NGRP, 2, t.NTIM);
    cpi->skip(2);
    firstLines(t.modulusLine, t.NGRP, 2, t.NTIM);
    return t;
}

std::string tableField(double v) {
    std::string s = io::formatFixed(v, 10, 3);
    if (s.find('*') != std::string::npos) s = io::formatExp(v, 10, 3);
    return s;
}

std::string fillHistory(const HistoryTemplate& tpl, const HistoryFill& fill) {
    std::vector<std::string> lines = tpl.lines;
    auto line = [&](int number) -> std::string& { return lines[static_cast<std::size_t>(number - 1)]; };
    for (int k = 1; k <= tpl.NTIM; ++k) {
        std::vector<io::Value> values;
        for (int i = 1; i <= tpl.NPT; ++i) values.emplace_back(fill.temperature(k)(i));
        const auto block = io::formatRecords("10F8.2", values);
        for (int j = 0; j < tpl.blockLines; ++j) line(tpl.temperatureLine(k) + j) = block[static_cast<std::size_t>(j)];
    }
    for (int g = 1; g <= tpl.NGRP; ++g) {
        for (int k = 1; k <= tpl.NTIM; ++k) {
            if (fill.strength) {
                std::string& s = line(tpl.strengthLine(g) + k - 1);
                if (fill.compressive) putColumns(s, 5, tableField((*fill.compressive)(g)(k)));
                putColumns(s, 15, tableField((*fill.strength)(g)(k)));
            }
            if (fill.modulus) putColumns(line(tpl.modulusLine(g) + k - 1), 5, tableField((*fill.modulus)(g)(k)));
        }
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + tpl.endings[i];
    return text;
}

}  // namespace ts::heat
