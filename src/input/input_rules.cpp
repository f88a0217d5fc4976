// The value rules of the readers.  Each refusal names the value's place and
// says what the value must be and why: the model generation and the solver
// take these for granted, and a value outside them gives a singular system, a
// run that never ends or results without meaning.
#include "input/input_rules.hpp"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <string>

#include "input/input_errors.hpp"
#include "io/fatal.hpp"

namespace ts::input {

namespace {

std::string num(long long v) { return std::to_string(v); }

// Per-group values "1 0 2" of groups 1..NGRP (the first few of them).
template <typename Item>
std::string perGroup(const ModelStore& S, Item item) {
    std::string s;
    for (int g = 1; g <= std::min(S.NGRP, S.SIZE.groups); ++g) s += (g > 1 ? " " : "") + num(item(g));
    return s;
}

// The largest Poisson's ratio below 0.5 and the least above -1 still give a
// solid whose stiffness can be factorised; the bounds themselves do not.
constexpr double kLeastPoisson = -1.0, kMostPoisson = 0.5;
constexpr int kMostPasses = 10000;
constexpr double kLowestTemperature = -30.0, kHighestTemperature = 100.0;
constexpr double kLatestTime = 100000.0;
// The fields of the temperature history file: each temperature in F8.2, the
// first time point in F10.3 (parameter_file.cpp writes and reads them).
constexpr int kHistoryWidth = 8, kHistoryDecimals = 2;
constexpr int kHistoryTimeWidth = 10, kHistoryTimeDecimals = 3;

// A value refused in a block whose place follows from earlier counts: the
// message says which block was expected there, since a wrong count makes
// another block's lines land here.
[[noreturn]] void refuseInBlock(const io::InputFile& f, const std::string& where, const std::string& what) {
    reject(where, what + (f.block().empty() ? "" : " (reading " + f.block() + ")"));
}

}  // namespace

std::string atColumns(const io::InputFile& f, int first, int last) {
    return at(f) + ", columns " + num(first) + "-" + num(last);
}

std::string show(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

void requireAtLeast(const io::InputFile& f, int first, int last, const std::string& item, long long value,
                    long long least, const std::string& why) {
    if (value < least) reject(atColumns(f, first, last), item + " = " + num(value) + "; " + why);
}

// ----------------------------------------------------------- parameter file

void checkHeaderCounts(const ModelStore& S, const io::InputFile& cpi) {
    // the header counts stand on lines 5 to 13, columns 23-27
    const auto refuse = [&](int line, const std::string& what) {
        reject(cpi.name() + ", line " + num(line) + ", columns 23-27", what);
    };
    if (S.NSS < 0) refuse(7, "NSS = " + num(S.NSS) + " bars; the count of bars must not be negative");
    if (S.NGRP < 1) refuse(10, "NGRP = " + num(S.NGRP) + " placement groups; at least one group is needed");
    if (S.NTIM < 1) refuse(13, "NTIM = " + num(S.NTIM) + " time points; at least one time point is needed");
}

void checkBarModulus(const ModelStore& S, const io::InputFile& cpi) {
    if (S.NSS > 0 && !(S.ES > 0.0)) {
        reject(atColumns(cpi, 23, 32), "ES = " + show(S.ES) + "; Young's modulus of the bars must be greater than 0");
    }
}

std::string placedBy(const ModelStore& S, int upToBlock) {
    std::string s = "its place follows from NPT = " + num(S.NPT) + ", NELH = " + num(S.NELH) +
                    ", NSS = " + num(S.NSS) + " (the skipped node, element and bar lines)";
    if (upToBlock >= 22)
        s += ", NGRP = " + num(S.NGRP) + ", NSKG = " + perGroup(S, [&](int g) { return S.NSKG(g); }) +
             ", NSKP = " + num(S.NSKP);
    if (upToBlock >= 24) s += ", NBREC = " + perGroup(S, [&](int g) { return S.NBREC(g); });
    if (upToBlock >= 28)
        s += ", NTIM = " + num(S.NTIM) + " time points of " + num((std::max(S.NPT, 0) + 9) / 10) +
             " temperature lines each";
    return s;
}

void checkPlacement(const std::string& where, int g, int iplc, int ntim, const std::string& context) {
    if (iplc < 0 || iplc > ntim) {
        reject(where, "IPLC(" + num(g) + ") = " + num(iplc) + "; the placement of group " + num(g) +
                          " must be one of the time points 1..NTIM (" + num(ntim) + ")" + context);
    }
    // A blank field reads as 0.  The group then counts as placed in every
    // step (IPLC <= ITS + 1), as one placed at the first time point does.
    if (iplc == 0) {
        warn("WARNING in " + where + ": IPLC(" + num(g) + ") is blank/0: the group is placed from the first time point");
    }
}

void checkGroupRecord(const ModelStore& S, const io::InputFile& cpi, int g) {
    // the value is kept as read: every use of it treats 0 as 1
    checkPlacement(atColumns(cpi, 46, 50), g, S.IPLC(g), S.NTIM,
                   cpi.block().empty() ? "" : " (reading " + cpi.block() + ")");
}

void checkBarCounts(const ModelStore& S, const io::InputFile& cpi, int firstLine) {
    long long total = 0;
    for (int g = 1; g <= S.NGRP; ++g) {
        for (int j = 1; j <= S.NBREC(g); ++j) {
            if (S.NBG(j, g) < 0) {
                refuseInBlock(cpi, cpi.name() + ", columns 11-15 of the bar counts (lines " + num(firstLine) + "-" +
                           num(cpi.lineNumber()) + ")",
                       "NBG(" + num(j) + ", " + num(g) + ") = " + num(S.NBG(j, g)) +
                           "; a count of bars must not be negative");
            }
            total += S.NBG(j, g);
        }
    }
    if (total != S.NSS) {
        refuseInBlock(cpi, cpi.name() + ", lines " + num(firstLine) + "-" + num(cpi.lineNumber()),
               "the bar counts NBG of the groups add up to " + num(total) + " bars, but NSS = " + num(S.NSS) +
                   " (line 7); every bar belongs to one group, so the two must agree");
    }
}

void checkTimePoint(const ModelStore& S, const io::InputFile& cpi, int k) {
    const double t = S.TIMES(k);
    if (k > 1 && !(t > S.TIMES(k - 1))) {
        refuseInBlock(cpi, atColumns(cpi, 6, 15), "TIMES(" + num(k) + ") = " + show(t) + " days is not later than TIMES(" +
                                          num(k - 1) + ") = " + show(S.TIMES(k - 1)) +
                                          "; time points must increase strictly");
    }
    // The first time point heads the history file in an F10.3 field that the
    // step loop reads back; every later one heads its step's block of the
    // result files in the same field.
    if (io::formatFixed(t, kHistoryTimeWidth, kHistoryTimeDecimals).find('*') != std::string::npos) {
        refuseInBlock(cpi, atColumns(cpi, 6, 15),
                      "TIMES(" + num(k) + ") = " + show(t) + " days does not fit the 10 columns of three decimals "
                      "(F10.3) in which " +
                          (k == 1 ? std::string("the temperature history file is headed and read back")
                                  : "the result files head the block of step " + num(k - 1)) +
                          "; a time point must lie between -99999.999 and 999999.999 days");
    }
    if (std::fabs(t) > kLatestTime) {
        warn("WARNING in " + atColumns(cpi, 6, 15) + ": TIMES(" + num(k) + ") = " + show(t) +
             " days lies beyond 100,000 days (274 years); time is counted in days");
    }
}

void checkTemperatures(ModelStore& S, const io::InputFile& cpi, const Vec<double>& T, int k,
                       int firstLine) {
    const auto columnsOf = [&](int i) {
        const int line = firstLine + (i - 1) / 10, col = 8 * ((i - 1) % 10) + 1;
        return cpi.name() + ", line " + num(line) + ", columns " + num(col) + "-" + num(col + 7);
    };
    // The history file holds each temperature in the same F8.2 field, and the
    // step loop reads it back from there: a value the field cannot show
    // (99999.995 and above, -9999.995 and below) would be written as
    // asterisks and end the run at its step, after the first files.
    for (int i = 1; i <= S.NPT; ++i) {
        if (io::formatFixed(T(i), kHistoryWidth, kHistoryDecimals).find('*') == std::string::npos) continue;
        refuseInBlock(cpi, columnsOf(i),
                      "the temperature " + show(T(i)) + " of node " + num(i) + " at time point " + num(k) +
                          " does not fit the 8 columns of two decimals (F8.2) in which the temperature "
                          "history file is written and read back; it must lie between -9999.99 and 99999.99");
    }
    ModelStore::HistorySpan& span = S.SPAN;
    for (int i = 1; i <= S.NPT; ++i) {
        span.lowest = span.any ? std::min(span.lowest, T(i)) : T(i);
        span.highest = span.any ? std::max(span.highest, T(i)) : T(i);
        span.any = true;
    }
    int outside = 0, first = 0;
    for (int i = 1; i <= S.NPT; ++i) {
        if (T(i) < kLowestTemperature || T(i) > kHighestTemperature) {
            if (first == 0) first = i;
            ++outside;
        }
    }
    if (outside == 0) return;
    warn("WARNING in " + columnsOf(first) + ": " + num(outside) + " temperature(s) of time point " + num(k) + " lie outside -30..100 degrees C, " +
         "the first at node " + num(first) + " (" + show(T(first)) +
         "); a value shifted out of its 8 columns reads as another number");
}

void checkModulus(ModelStore& S, const io::InputFile& cpi, int g, int k) {
    ModelStore::HistorySpan& span = S.SPAN;
    if (S.ETAB(g, k) > span.largestModulus) {
        span.largestModulus = S.ETAB(g, k);
        span.modulusLine = cpi.lineNumber();
    }
    if (S.ETAB(g, k) < 0.0) {
        refuseInBlock(cpi, atColumns(cpi, 6, 15), "ETAB(" + num(g) + ", " + num(k) + ") = " + show(S.ETAB(g, k)) +
                                          "; Young's modulus must not be negative");
    }
}

void checkJointStrengths(const ModelStore& S, const io::InputFile& cpi, const Vec<int>& qFirstLine) {
    for (int g = 1; g <= S.NGRP; ++g) {
        for (int k = std::max(S.IPLC(g), 1); k <= S.NTIM; ++k) {
            if (S.QTAB(g, k) > 0.1 * S.ETAB(g, k) && S.ETAB(g, k) > 0.0) {
                warn("WARNING in " + cpi.name() + ", line " + num(qFirstLine(g) + k - 1) +
                     ", columns 16-25: the joint strength QTAB(" + num(g) + ", " + num(k) + ") = " +
                     show(S.QTAB(g, k)) + " of placed group " + num(g) +
                     " is above a tenth of its Young's modulus ETAB = " + show(S.ETAB(g, k)) +
                     "; are the two in the same units?");
                break;  // one note per group
            }
        }
    }
}

// --------------------------------------------------------------- section mesh

void checkElementCount(const ModelStore& S, const io::InputFile& cm) {
    requireAtLeast(cm, 6, 10, "NELC", S.NELC, 1, "the section needs at least one element");
}

void checkElementGroup(const ModelStore& S, const io::InputFile& cm, int k, int group) {
    if (group > S.NGRP) {
        reject(atColumns(cm, 51, 60), "element " + num(k) + " has group " + num(group) +
                                          ", beyond the NGRP = " + num(S.NGRP) +
                                          " placement groups of the parameter file");
    }
}

// ------------------------------------------------------------------- bar file

void checkBar(const ModelStore& S, const io::InputFile& bar, int b) {
    if (!(S.BA(b) > 0.0)) {
        reject(atColumns(bar, 26, 35), "BA(" + num(b) + ") = " + show(S.BA(b)) +
                                           "; the area of a bar must be greater than 0");
    }
}

// ------------------------------------------------------------- extrusion file

void checkLength(const ModelStore& S, const io::InputFile& par) {
    if (!(S.THK > 0.0)) {
        reject(atColumns(par, 1, 10), "THK = " + show(S.THK) + "; the member length must be greater than 0");
    }
    if (S.NLAY < 0) {
        reject(atColumns(par, 11, 20), "NLAY = " + num(S.NLAY) + " layers; NLAY must not be negative");
    }
    if (S.NLAY == 0) {
        // The program's own record for a member without layers, explained.
        warn("INPUT ERROR in " + atColumns(par, 11, 20) +
             ": NLAY = 0 layers; the member needs at least one layer (reported as ERROR 2)");
        fatalStop("ERROR 2");
    }
}

void checkPassLimit(const ModelStore& S, const io::InputFile& par) {
    if (S.ITMAX > kMostPasses) {
        reject(atColumns(par, 1, 10), "ITMAX = " + num(S.ITMAX) +
                                          " passes; the pass limit must not exceed 10000 (a step that does not "
                                          "converge would run for hours)");
    }
}

void checkJointConstants(const ModelStore& S, const io::InputFile& par) {
    if (!(S.PKN > 0.0)) {
        reject(at(par) + ", first value of the free-form list",
               "PKN = " + show(S.PKN) + "; the normal stiffness of the joint springs must be greater than 0");
    }
}

void checkPoisson(const ModelStore& S, const io::InputFile& par, const Vec<int>& valueLine) {
    for (int g = 1; g <= S.NGRP; ++g) {
        const double nu = S.PRG(g);
        if (valueLine(g) == 0 || (nu > kLeastPoisson && nu < kMostPoisson)) continue;
        reject(par.name() + ", line " + num(valueLine(g)) + ", columns 1-10",
               "Poisson's ratio " + show(nu) + " of group " + num(g) +
                   " must lie strictly between -1 and 0.5 (at either bound the solid's stiffness is singular)");
    }
}

void checkBarProperties(const ModelStore& S, const io::InputFile& par, int firstRangeLine) {
    const Vec<int>& valueLine = S.BONDLINE;
    const long long elements = static_cast<long long>(std::max(S.NSS, 0)) * std::max(S.NLAY, 0);
    for (int s = 1; s <= std::min<long long>(elements, valueLine.size()); ++s) {
        const int b = (s - 1) % S.NSS + 1, layer = (s - 1) / S.NSS + 1;
        const std::string of = " of bar " + num(b) + (layer > 1 ? " in layer " + num(layer) : "");
        if (valueLine(s) == 0) {
            reject(par.name() + ", the bar ranges and their properties (lines " + num(firstRangeLine) + "-" +
                       num(par.lineNumber()) + ")",
                   "no range b1..b2 sets the properties" + of + "; the ranges must cover the bars 1..NSS (" +
                       num(S.NSS) + ")");
        }
        const auto refuse = [&](int field, const std::string& what) {
            reject(par.name() + ", line " + num(valueLine(s)) + ", columns " + num(10 * field - 9) + "-" +
                       num(10 * field),
                   what);
        };
        if (!(S.FYBAR(b) > 0.0)) refuse(1, "the yield stress " + show(S.FYBAR(b)) + of + " must be greater than 0");
        if (!(S.SLIP1(s) > 0.0)) refuse(2, "the bond slip s1 " + show(S.SLIP1(s)) + of + " must be greater than 0");
        if (!(S.TAUMX(s) >= 0.0)) refuse(3, "the peak bond stress " + show(S.TAUMX(s)) + of + " must not be negative");
        if (!(S.RSLP2(s) >= 1.0)) refuse(5, "RSLP2 = s2/s1 = " + show(S.RSLP2(s)) + of + " must be at least 1");
        if (!(S.RSLP3(s) >= S.RSLP2(s))) {
            refuse(6, "RSLP3 = s3/s1 = " + show(S.RSLP3(s)) + of + " must be at least RSLP2 = " + show(S.RSLP2(s)));
        }
    }
}

}  // namespace ts::input
