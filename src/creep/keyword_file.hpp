#pragma once
// The [creep] and [shrinkage] tables, in the member file or in a keyword
// file of their own for the classic program.  Every key takes one value for
// every lift or a list of one value per lift.  Refusals name the file, the
// line and the key.
#include <optional>
#include <string>
#include <vector>

#include "heat/key_table.hpp"
#include "model/creep_state.hpp"

namespace ts::creep {

// What a front end knows of each lift already (the member file's concrete):
// values the tables need not repeat.
struct LiftDefaults {
    std::optional<double> fcm, e28;
    double initialAge = 0.0;
};

// Reads the tables [creep] and [shrinkage] of `top` (either may be absent)
// for `lifts` lifts into C.  defaults: one per lift, or empty.
void readLaws(const heat::KeyTable& top, int lifts, const std::vector<LiftDefaults>& defaults, CreepState& C);

// The keys of the two tables, for a file that holds other tables beside them.
inline constexpr const char* CREEP_TABLES[] = {"creep", "shrinkage"};

// The classic program's keyword file: [creep] and [shrinkage] alone.
void readCreepFile(const std::string& path, int lifts, CreepState& C);

}  // namespace ts::creep
