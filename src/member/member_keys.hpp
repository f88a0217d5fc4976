#pragma once
// The keys the member reader takes, table by table: what a study may set in
// a member file although the file itself does not give it.
#include <string_view>
#include <vector>

namespace ts::member {

// The keys of a table of the member file, named as in the file: "" for the
// top level, "concrete", "lift" (each lift's table), "ground.body", ...;
// nullptr for a table the member file does not have.
const std::vector<std::string_view>* knownKeys(std::string_view table);

// The tables that are arrays of tables ([[lift]], [[part]], ...).
bool isTableArray(std::string_view table);

}  // namespace ts::member
