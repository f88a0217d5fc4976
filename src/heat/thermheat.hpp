#pragma once
// thermheat: the temperatures of the section from the heat of hydration,
// written into the temperature blocks (and, when asked, the strength and
// modulus tables) of a parameter file.

#include <string>
#include <utility>
#include <vector>

#include "heat/heat_case.hpp"
#include "heat/history_file.hpp"
#include "heat/mesh.hpp"
#include "heat/transient.hpp"

namespace ts::heat {

// The heat analysis of a case on its parameter-file template and section
// mesh, in memory: the filled parameter file and the history files the case
// asks for, not yet written, and what a report tells.
struct HeatFiles {
    std::vector<std::pair<std::string, std::string>> files;  // (path, content)
    HeatHistory history;
    int nodes = 0, sectionNodes = 0, elements = 0, timePoints = 0;
};
HeatFiles runHeatStage(const HeatCase& c, const HistoryTemplate& tpl, HeatMesh mesh);
// The report lines of a run (without the program's name).
std::string heatReport(const HeatFiles& f, double seconds);


// thermheat KEYWORDFILE: exit status 0 after a normal run, 1 when a fatal
// condition stopped it (nothing written), 2 when called wrongly.
int heatMain(int argc, char** argv);

}  // namespace ts::heat
