#pragma once
// The counts that size a model, read from the headers of its input files
// before the input stage opens any output file: so that a model beyond the
// limits is rejected with nothing touched, and the store is sized for it.
#include <string>

#include "model/capacity.hpp"

namespace ts {

// Counts of the input set with the cleaned base name `base`.  A count that
// cannot be read (a missing file, a field that is not a number) is left at
// 0, which sizes its arrays at the old capacity: the input stage then reads
// the file and reports what is wrong with it as it always did.
ModelCounts readModelCounts(const std::string& base);

}  // namespace ts
