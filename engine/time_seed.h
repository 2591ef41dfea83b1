#pragma once
// The seed that every host gives the engine when no seed is asked for.
#include <cstdint>

namespace lumetra {

// The calendar time in seconds, cut to 32 bits, as the saver has always
// seeded itself: one figure per second of starting.
std::uint32_t timeSeed();

} // namespace lumetra
