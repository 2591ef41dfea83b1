#include <vector>

#include <gtest/gtest.h>

#include "engine/animation_state.h"
#include "engine/colour_cycler.h"
#include "engine/random.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
class ColourCyclerTest : public ::testing::Test {
protected:
    ColourCycler colour;
    RandomGenerator random;
    std::int32_t floor = 10; // the default colour option

    ColourRef next() { return nextColour(colour, floor); }
    int channelValue(int channel) const
    {
        return channel == 0 ? colour.red : channel == 1 ? colour.green : colour.blue;
    }
};

struct ChannelCase {
    const char* name;
    int floor;
    int start;
    int step;
    int channel; // 0 red, 1 green, 2 blue
    std::vector<int> expected; // the channel after each tick
};
} // namespace

TEST_F(ColourCyclerTest, ResetDrawsThreeChannelsInOrder)
{
    random.seed(42);
    const int red = 50 + random.next() % 120;
    const int green = 50 + random.next() % 120;
    const int blue = 50 + random.next() % 120;
    random.seed(42);
    resetColour(colour, random);
    EXPECT_EQ(colour.red, red);
    EXPECT_EQ(colour.green, green);
    EXPECT_EQ(colour.blue, blue);
    EXPECT_EQ(colour.redStep, 1);
    EXPECT_EQ(colour.greenStep, 2);
    EXPECT_EQ(colour.blueStep, 3);
    // The colour handed out has red in the low byte.
    EXPECT_EQ(next(), static_cast<ColourRef>((red + 1) | (green + 2) << 8 | (blue + 3) << 16));
}

TEST_F(ColourCyclerTest, ChannelsTurnAtTheBandEdges)
{
    const ChannelCase cases[] = {
        {"blue turns above 250", 10, 249, 3, 2, {252, 249, 246}},
        {"green dips below the floor", 10, 11, -2, 1, {9, 11, 13}},
        {"a channel starting at a floor of 50 alternates", 50, 50, 2, 1, {48, 50, 48, 50}},
        {"red at the floor of 50", 50, 50, 1, 0, {49, 50, 49}},
        {"a floor of 250 turns every tick", 250, 100, 1, 0, {99, 100, 99}},
        {"a negative floor lets a falling channel wrap to the top", -100, 1, -3, 2, {254, 1, 4}},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.name);
        floor = c.floor;
        colour = {100, 100, 100, 1, 2, 3};
        std::uint8_t* channels[] = {&colour.red, &colour.green, &colour.blue};
        std::int32_t* steps[] = {&colour.redStep, &colour.greenStep, &colour.blueStep};
        *channels[c.channel] = static_cast<std::uint8_t>(c.start);
        *steps[c.channel] = c.step;
        std::vector<int> seen;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            next();
            seen.push_back(channelValue(c.channel));
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(ColourCyclerTest, RedFromTheTopOfItsStartRangeTurnsAfterEightyOneTicks)
{
    colour = {169, 100, 100, 1, 2, 3};
    for (int tick = 1; tick <= 81; ++tick)
        next();
    EXPECT_EQ(colour.red, 250);
    next();
    EXPECT_EQ(colour.red, 249);
}

TEST_F(ColourCyclerTest, ChannelsStayInTheBandForTheDialogFloors)
{
    for (int dialogFloor : {10, 30, 50}) {
        for (std::uint32_t seed : {1u, 2u, 3u, 77u}) {
            floor = dialogFloor;
            random.seed(seed);
            resetColour(colour, random);
            for (int tick = 0; tick < 5000; ++tick) {
                ColourRef drawn = next();
                for (unsigned channel : {redOf(drawn), greenOf(drawn), blueOf(drawn)}) {
                    ASSERT_GE(static_cast<int>(channel), floor - 3);
                    ASSERT_LE(channel, 252u);
                }
            }
        }
    }
}

} // namespace lumetra
