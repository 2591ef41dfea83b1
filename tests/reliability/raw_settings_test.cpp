// Stored values are used as they are found, with no range test: whatever a
// registry or settings file holds, the saver runs its cycles in a window of
// any size. Where a value cannot be used the load falls back: a missing value
// takes its default, images per second outside 1 to 1000 read as missing, and
// a negative completion delay holds nothing.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation_state.h"
#include "tests/support/saver_run.h"

namespace lumetra {
namespace {
struct Stored {
    StoredValue value;
    std::uint32_t number;
};

StoredNumbers numbersOf(const std::vector<Stored>& stored)
{
    StoredNumbers numbers;
    for (const Stored& entry : stored) {
        numbers.present[static_cast<int>(entry.value)] = true;
        numbers.number[static_cast<int>(entry.value)] = entry.number;
    }
    return numbers;
}

struct RawCase {
    const char* what;
    std::vector<Stored> stored;
    std::uint32_t periodMs;     // the timer period the load leaves
    std::uint32_t delaySeconds; // the hold after each cycle
};

// Written by other means than the dialog: each row holds values the dialog
// never stores, with the period and the hold that the saver then has.
const RawCase rawCases[] = {
    {"nothing stored", {}, 20, 1},
    {"ImagesPerSec 0 reads as missing", {{StoredValue::ImagesPerSec, 0}}, 20, 1},
    {"ImagesPerSec 1001 reads as missing", {{StoredValue::ImagesPerSec, 1001}}, 20, 1},
    {"ImagesPerSec 0xFFFFFFFF reads as missing", {{StoredValue::ImagesPerSec, 0xFFFFFFFFu}}, 20, 1},
    {"ImagesPerSec 1000, EndDelay 0: the fastest run", {{StoredValue::ImagesPerSec, 1000}, {StoredValue::EndDelay, 0}}, 1, 0},
    {"EndDelay -1 waits not at all", {{StoredValue::EndDelay, 0xFFFFFFFFu}}, 20, 0},
    {"EndDelay INT32_MIN waits not at all", {{StoredValue::EndDelay, 0x80000000u}}, 20, 0},
    {"RadiusFactor 0xFFFFFFFF: a radius beyond 32 bits", {{StoredValue::RadiusFactor, 0xFFFFFFFFu}}, 20, 1},
    {"RadiusFactor 500 with every zoom bit", {{StoredValue::RadiusFactor, 500}, {StoredValue::ZoomOption, 0xFFFFFFFFu}}, 20, 1},
    {"no shape, rotation or zoom bit that counts",
     {{StoredValue::ObjectShape, 1}, {StoredValue::ObjectRotation, 0xFFFFFFF1u}, {StoredValue::ZoomOption, 0xFFFFFC01u}},
     20,
     1},
    {"every bit of every set",
     {{StoredValue::ObjectShape, 0xFFFFFFFFu},
      {StoredValue::ObjectRotation, 0xFFFFFFFFu},
      {StoredValue::ZoomOption, 0xFFFFFFFFu},
      {StoredValue::RadiusFactor, 29}},
     20,
     1},
    {"zoom speeds without a phase count, small start only", {{StoredValue::ZoomOption, 2 | 16 | 256}}, 20, 1},
    {"JoinTheDots 2 and 0xFFFFFFFF, radius 0",
     {{StoredValue::JoinTheDots, 0xFFFFFFFFu}, {StoredValue::RadiusFactor, 0}, {StoredValue::ObjectShape, 510}},
     20,
     1},
    {"JoinTheDots 1 with every shape", {{StoredValue::JoinTheDots, 1}, {StoredValue::ObjectShape, 510}}, 20, 1},
    {"ColourOption above 250 and below 0",
     {{StoredValue::ColourOption, 251}, {StoredValue::RadiusFactor, 5}, {StoredValue::EndDelay, 0}},
     20,
     0},
    {"ColourOption INT32_MIN", {{StoredValue::ColourOption, 0x80000000u}}, 20, 1},
    {"ColourOption INT32_MAX", {{StoredValue::ColourOption, 0x7FFFFFFFu}}, 20, 1},
};

struct ClientSize {
    int width;
    int height;
};
const ClientSize clientSizes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {1, 600}, {800, 1}, {800, 600}, {65535, 65535}};

TEST(RawStoredValues, EveryRowRunsTwoCyclesInAWindowOfAnySize)
{
    SaverRun run;
    for (const RawCase& row : rawCases) {
        for (const ClientSize& size : clientSizes) {
            SCOPED_TRACE(std::string(row.what) + " in " + std::to_string(size.width) + " x " +
                         std::to_string(size.height));
            run.start(numbersOf(row.stored), 20261222, size.width, size.height);
            EXPECT_EQ(row.periodMs, run.host->timerPeriodMs);
            for (int tick = 0; tick < 2 * 361; ++tick) {
                // A size change in the middle of the second cycle.
                if (tick == 361 + 180)
                    run.resize(size.height, size.width);
                ASSERT_TRUE(run.tick()) << "at tick " << tick;
            }
            EXPECT_EQ(0, run.host->engine.state().step);
            // Each cycle is 361 periods; each end holds the figure for the delay.
            EXPECT_EQ(2u * 361u * row.periodMs + 2u * 1000u * row.delaySeconds, run.host->nowMs);
            run.close();
            EXPECT_FALSE(run.tick());
        }
    }
}

// A factor that takes the radius past 32 bits gives the 32-bit conversion's
// own answer, INT32_MIN, and not undefined behaviour.
TEST(RawStoredValues, RadiusBeyondThirtyTwoBitsIsTheIndefiniteInteger)
{
    SaverRun run;
    run.start(numbersOf({{StoredValue::RadiusFactor, 0xFFFFFFFFu}}), 1, 800, 600);
    EXPECT_EQ(std::numeric_limits<std::int32_t>::min(), run.host->engine.state().radius);
    EXPECT_EQ(std::numeric_limits<std::int32_t>::min(), run.host->engine.state().maxRadius);
}

// The circles that the fuzzer and the soak leave out for time: boxes just
// inside and just beyond the largest that the software surface draws, around
// a window of 100 x 100, drawn for real.
TEST(RawStoredValues, TheLargestCirclesAreDrawnForReal)
{
    SaverRun run;
    run.window.drawOutsizedArcs = true;
    // Area 98: radius 2,097,150 (box 4,194,300) and 2,097,199 (box 4,194,398).
    for (std::uint32_t percent : {2139949u, 2140000u, 1070000u}) {
        SCOPED_TRACE(percent);
        run.start(numbersOf({{StoredValue::RadiusFactor, percent}}), 7, 100, 100);
        for (int tick = 0; tick < 2; ++tick)
            ASSERT_TRUE(run.tick());
        EXPECT_EQ(0u, run.window.arcsLeftOut);
    }
}
} // namespace

} // namespace lumetra
