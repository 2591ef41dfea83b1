#pragma once
// The saver's pseudo-random generator: the 15-bit linear congruential
// generator of the Windows C runtime, written out so that one seed gives the
// same figure on every platform. Each engine has its own; every choice of a
// cycle takes the next value and reduces it with a remainder.
#include <cstdint>

namespace lumetra {

class RandomGenerator {
public:
    void seed(std::uint32_t seed) { state_ = seed; }

    // The next value, 0..32767.
    int next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

    // The generator's state, for tests that check how many values an operation drew.
    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_ = 1; // the C runtime's state before any seeding
};

} // namespace lumetra
