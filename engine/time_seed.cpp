#include "engine/time_seed.h"

#include <ctime>

namespace lumetra {

std::uint32_t timeSeed() { return static_cast<std::uint32_t>(std::time(nullptr)); }

} // namespace lumetra
