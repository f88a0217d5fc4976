#include "heat/heat_errors.hpp"

#include "io/fatal.hpp"

namespace ts::heat {

void rejectInput(const std::string& where, const std::string& what) {
    fatalStop("INPUT ERROR in " + where + ": " + what);
}

}  // namespace ts::heat
