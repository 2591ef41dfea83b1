#include "engine/colour_cycler.h"

#include "engine/animation_state.h"
#include "engine/arithmetic.h"
#include "engine/random.h"
#include "settings/record/saver_settings.h"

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

void resetColour()
{
    ColourCycler& colour = animationState.colour;
    colour.redStep = 1;
    colour.greenStep = 2;
    colour.blueStep = 3;
    colour.red = static_cast<std::uint8_t>(50 + nextRandom() % 120);
    colour.green = static_cast<std::uint8_t>(50 + nextRandom() % 120);
    colour.blue = static_cast<std::uint8_t>(50 + nextRandom() % 120);
}

ColourRef nextColour()
{
    ColourCycler& colour = animationState.colour;
    const std::int32_t floor = saverSettings.colourOption;
    advanceChannel(colour.red, colour.redStep, floor);
    advanceChannel(colour.green, colour.greenStep, floor);
    advanceChannel(colour.blue, colour.blueStep, floor);
    return currentColour();
}

ColourRef currentColour()
{
    const ColourCycler& colour = animationState.colour;
    return makeColour(colour.red, colour.green, colour.blue);
}

} // namespace lumetra
