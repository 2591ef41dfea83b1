#pragma once
// The colour cycler: three channels that bounce between the colour floor and 250.
#include <cstdint>

#include "engine/platform.h"
#include "engine/random.h"

namespace lumetra {

struct ColourCycler {
    std::uint8_t red = 0, green = 0, blue = 0;
    std::int32_t redStep = 0, greenStep = 0, blueStep = 0;
};

// Once per window: steps 1, 2, 3 and three random channels 50..169.
void resetColour(ColourCycler& colour, RandomGenerator& random);
// Once per tick: advances the channels, turning at the colour floor and at 250,
// and returns the new colour.
ColourRef nextColour(ColourCycler& colour, std::int32_t colourFloor);
// The colour of the channels as they stand.
ColourRef currentColour(const ColourCycler& colour);

} // namespace lumetra
