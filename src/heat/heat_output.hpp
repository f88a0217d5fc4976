#pragma once
// The files the heat analysis writes.  They are all made in memory first and
// then written side by side under temporary names, which are renamed over the
// real ones only once every one of them is complete: a run that stops never
// leaves a file half written or overwritten.
#include <string>
#include <utility>
#include <vector>

#include "heat/transient.hpp"

namespace ts::heat {

// day, air, then the temperature of every node of the section mesh file,
// one row per time point.
std::string historyCsv(const HeatSchedule& when, const HeatHistory& h);
// One row per sub-step: the heat generated, stored and lost [J/m] and the
// imbalance relative to the largest of them.
std::string energyCsv(const HeatHistory& h);

// Writes every (path, content) pair, all or none.
void writeAllOrNone(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace ts::heat
