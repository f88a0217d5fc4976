#pragma once
// A study: a base member file and what varies in it (grids of values,
// random variables), expanded into cases, each a member file of its own.
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "study/key_path.hpp"
#include "study/sampling.hpp"

namespace ts::study {

// One [[grid]] table: one key, or several zipped (their values taken row
// by row).  The grid tables are crossed with each other.
struct GridAxis {
    std::vector<std::string> keys;
    std::vector<std::vector<PathStep>> paths;
    std::vector<toml::array> rows;  // one value per key in each row
    std::string where;
};

// A value every case takes ([set] of the study file).
struct FixedValue {
    std::string key;
    std::vector<PathStep> path;
    toml::array value;  // one element
};

struct RandomVariable {
    std::string key;
    std::vector<PathStep> path;
    RandomLaw law;
    std::string where;
};

struct Study {
    std::string path;        // the study file
    std::string name;        // its name without .study.toml / .toml: NAME.csv, NAME.sum
    std::string folder;      // the study file's folder
    std::string casesFolder; // where the case folders go
    std::string memberPath;  // the base member file
    std::string memberName;  // its file name, which every case's copy keeps
    toml::table member;      // the base member file, parsed
    std::vector<FixedValue> fixed;
    std::vector<GridAxis> grids;
    std::vector<RandomVariable> randoms;
    Sampling sampling;
    bool meanCase = true;    // with random variables: a case with each at its central value
    double confidence = 0.95;
    std::vector<std::string> figures;
};

enum class CaseKind { Grid, Mean, Sample };

struct Case {
    int number = 0;          // 1, 2, ...
    std::string id;          // "case-0001"
    CaseKind kind = CaseKind::Grid;
    int gridPoint = 0;       // 1-based point of the grid (1 without grids)
    std::vector<std::pair<std::string, std::string>> values;  // key path and its value as the table shows it
    std::string memberText;  // the case's member file
};

// Reads and checks the study file and its base member file; every fault ends
// the program naming the file, the line and the key.
Study readStudy(const std::string& path);

// The cases of the study, in order: the grid points (the first [[grid]]
// slowest), and for each, with random variables, its mean case and samples.
std::vector<Case> expandStudy(const Study& s);

// The varied keys in the order of the table's columns.
std::vector<std::string> variedKeys(const Study& s);

// The figures a case can give, and the default selection.
const std::vector<std::string>& knownFigures();
const std::vector<std::string>& defaultFigures();

const char* kindName(CaseKind k);

}  // namespace ts::study
