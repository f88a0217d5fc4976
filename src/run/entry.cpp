#include "run/entry.hpp"

namespace ts {

int runMain(int, char**) { return 0; }

}  // namespace ts
