#pragma once
// The process-wide pseudo-random generator: the 15-bit linear congruential
// generator of the Windows C runtime, written out so that one seed gives the same
// figure on every platform.
#include <cstdint>

namespace lumetra {

void seedRandom(std::uint32_t seed);
// The next value, 0..32767.
int nextRandom();
// The generator's state, for tests that check how many values an operation drew.
std::uint32_t randomState();

} // namespace lumetra
