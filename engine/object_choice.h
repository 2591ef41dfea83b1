#pragma once
// The cycle's shape, rotation and zoom speed, each one bit chosen at random among
// those that the settings allow.
#include <cstdint>

namespace lumetra {

std::uint32_t chooseShape();
std::uint32_t chooseRotation();
// 0 when no zoom speed is allowed.
std::uint32_t chooseZoomSpeed();

} // namespace lumetra
