#include "model/store.hpp"

namespace ts {

std::unique_ptr<ModelStore> makeStore() { return std::make_unique<ModelStore>(); }

}  // namespace ts
