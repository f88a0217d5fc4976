#pragma once
// A key of the member file addressed by its path: "concrete.placing_temperature",
// "lift[2].placing_day", "bars[1].spacing", "ground.body.depth".  An index
// counts the tables of an array of tables from 1, as the member file's
// messages do.
#include <optional>
#include <string>
#include <vector>

#include <toml++/toml.h>

namespace ts::study {

struct PathStep {
    std::string name;
    int index = 0;  // 1-based entry of an array of tables; 0: a plain key
};

// The steps of a path; nullopt when it is not of the form name[i].name...
std::optional<std::vector<PathStep>> parseKeyPath(const std::string& path);

// Why the path cannot be set in the member document (a key the reader does
// not know, an entry the file does not have, a value where a table is
// expected); empty when it can.  A key may be absent from the document when
// the reader knows it: setting it gives it a value the default stood for.
std::string keyPathFault(const toml::table& member, const std::vector<PathStep>& path);

// Sets the value at the path, making the tables on the way that are missing
// (the path is one keyPathFault accepted).
void setKeyPath(toml::table& member, const std::vector<PathStep>& path, const toml::node& value);

// The value at the path, nullptr when absent.
const toml::node* getKeyPath(const toml::table& member, const std::vector<PathStep>& path);

// A value as the study's tables show it: a number as %.10g, a text as it is,
// anything else as TOML.
std::string valueText(const toml::node& v);

}  // namespace ts::study
