#pragma once
// The colour cycler: three channels that bounce between the colour floor and 250.
#include <cstdint>

#include "engine/platform.h"

namespace lumetra {

struct ColourCycler {
    std::uint8_t red = 0, green = 0, blue = 0;
    std::int32_t redStep = 0, greenStep = 0, blueStep = 0;
};

// Once per window: steps 1, 2, 3 and three random channels 50..169.
void resetColour();
// Once per tick: advances the channels and returns the new colour.
ColourRef nextColour();
// The colour of the channels as they stand.
ColourRef currentColour();

} // namespace lumetra
