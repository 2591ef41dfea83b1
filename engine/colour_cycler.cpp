#include "engine/colour_cycler.h"

#include "engine/arithmetic.h"

namespace lumetra {
namespace {
// A channel turns wherever it stands outside the band, whichever way it moves,
// and its sum keeps only the low 8 bits.
void advanceChannel(std::uint8_t& channel, std::int32_t& channelStep, std::int32_t floor)
{
    // The comparison is of signed 32-bit numbers, floor + 1 wrapping as it always has.
    if (channel >= 250 || static_cast<std::int32_t>(channel) < wrapAdd(floor, 1))
        channelStep = -channelStep;
    channel = static_cast<std::uint8_t>(channel + channelStep);
}
} // namespace

void resetColour(ColourCycler& colour, RandomGenerator& random)
{
    colour.redStep = 1;
    colour.greenStep = 2;
    colour.blueStep = 3;
    colour.red = static_cast<std::uint8_t>(50 + random.next() % 120);
    colour.green = static_cast<std::uint8_t>(50 + random.next() % 120);
    colour.blue = static_cast<std::uint8_t>(50 + random.next() % 120);
}

ColourRef nextColour(ColourCycler& colour, std::int32_t colourFloor)
{
    advanceChannel(colour.red, colour.redStep, colourFloor);
    advanceChannel(colour.green, colour.greenStep, colourFloor);
    advanceChannel(colour.blue, colour.blueStep, colourFloor);
    return currentColour(colour);
}

ColourRef currentColour(const ColourCycler& colour)
{
    return makeColour(colour.red, colour.green, colour.blue);
}

} // namespace lumetra
