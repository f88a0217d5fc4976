#include "model/arrays.hpp"

#include <string>

#include "io/fatal.hpp"

namespace ts {

void indexFault(const char* file, int line, const char* function, int i, int j, int k, int extentI,
                int extentJ, int extentK) {
    std::string index = std::to_string(i), extent = std::to_string(extentI);
    if (extentJ > 0) {
        index += ", " + std::to_string(j);
        extent += " x " + std::to_string(extentJ);
    }
    if (extentK > 0) {
        index += ", " + std::to_string(k);
        extent += " x " + std::to_string(extentK);
    }
    // the path from the source tree's src/ on
    std::string where = file;
    if (const auto p = where.rfind("/src/"); p != std::string::npos) where.erase(0, p + 1);
    internalError("index (" + index + ") outside the array of " + extent + " entries indexed from 1, used in " +
                  function + " at " + where + ":" + std::to_string(line));
}

}  // namespace ts
