#pragma once
// Rules of the input values that the readers apply as each value is read, so
// that a refusal names the file, line and columns of the value.  Values that
// are allowed but look like a mistake are reported on standard error and the
// run goes on.  Rules that need more than one file are in checkInput.
#include <string>

#include "io/records.hpp"
#include "model/store.hpp"

namespace ts::input {

// "<file>, line <n>, columns <first>-<last>" of the line just read.
std::string atColumns(const io::InputFile& f, int first, int last);

// A number as the messages show it (shortest form that reads back the same).
std::string show(double v);

// Refuses a count below its least value; columns first-last of the line just
// read hold it.
void requireAtLeast(const io::InputFile& f, int first, int last, const std::string& item, long long value,
                    long long least, const std::string& why);

// Parameter file.  The header counts that place every later block, and the
// block texts that name those counts in a message about a later block.
void checkHeaderCounts(const ModelStore& S, const io::InputFile& cpi);
std::string placedBy(const ModelStore& S, int upToBlock);
// Young's modulus of the bars, just read (needed only when there are bars).
void checkBarModulus(const ModelStore& S, const io::InputFile& cpi);
// The placement time point IPLC(g) = iplc of a group record, read at where
// (file, line and columns): refused outside 0..ntim (context is added to the
// message); 0, a blank field, places the group from the first time point,
// with a warning.  The heat analysis reads the same records.
void checkPlacement(const std::string& where, int g, int iplc, int ntim, const std::string& context = "");
// Group record g just read: its placement time point.
void checkGroupRecord(const ModelStore& S, const io::InputFile& cpi, int g);
// After the bar counts of every group, whose first record is on line
// firstLine: no count is negative and together they make NSS.
void checkBarCounts(const ModelStore& S, const io::InputFile& cpi, int firstLine);
// Time point k just read: later than time point k - 1.
void checkTimePoint(const ModelStore& S, const io::InputFile& cpi, int k);
// Temperatures of time point k just read, starting on line firstLine.
void checkTemperatures(ModelStore& S, const io::InputFile& cpi, const Vec<double>& T, int k,
                       int firstLine);
// The lowest and highest temperature of the history read so far (reset when
// a parameter file is begun): the thermal loads of a step grow with their
// difference.
// The largest Young's modulus of the tables is kept with its line.
// Young's modulus of group g at time point k, just read.
void checkModulus(ModelStore& S, const io::InputFile& cpi, int g, int k);
// After the modulus tables: a placed group whose joint strength exceeds a
// tenth of its modulus (a strength in other units than the modulus).
// qFirstLine(g) is the line of QTAB(g, 1).
void checkJointStrengths(const ModelStore& S, const io::InputFile& cpi, const Vec<int>& qFirstLine);

// Section mesh: the count of elements just read; the group of element record
// k just read.
void checkElementCount(const ModelStore& S, const io::InputFile& cm);
void checkElementGroup(const ModelStore& S, const io::InputFile& cm, int k, int group);

// Bar file: bar b just read.
void checkBar(const ModelStore& S, const io::InputFile& bar, int b);

// Extrusion file: the first two lines and the joint constants (each just
// read); after the ranges, the Poisson's ratio of every group and the bar
// properties of every bar element, as the last range that set them left them
// (valueLine and BONDLINE: the line of that range's values, 0 when none set
// it; the ranges stand from firstRangeLine to the line just read).
void checkLength(const ModelStore& S, const io::InputFile& par);
void checkPassLimit(const ModelStore& S, const io::InputFile& par);
void checkJointConstants(const ModelStore& S, const io::InputFile& par);
void checkPoisson(const ModelStore& S, const io::InputFile& par, const Vec<int>& valueLine);
void checkBarProperties(const ModelStore& S, const io::InputFile& par, int firstRangeLine);

}  // namespace ts::input
