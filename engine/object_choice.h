#pragma once
// The cycle's shape, rotation and zoom speed, each one bit chosen at random among
// those that the settings allow.
#include <cstdint>

#include "engine/random.h"

namespace lumetra {

std::uint32_t chooseShape(std::uint32_t objectShape, RandomGenerator& random);
std::uint32_t chooseRotation(std::uint32_t objectRotation, RandomGenerator& random);
// 0 when no zoom speed is allowed.
std::uint32_t chooseZoomSpeed(std::uint32_t zoomOption, RandomGenerator& random);

} // namespace lumetra
