#pragma once
// The engine set up as a saver window of a given size would have it, with
// settings that fix the object, so that a benchmark measures one known case.
// Every use of the engine's functions and state by the benchmarks is here and
// in cycle_recording.cpp.
#include <cstddef>
#include <cstdint>

#include "engine/cycle_path.h"
#include "engine/random.h"
#include "hosts/virtual_clock/virtual_clock_host.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

// The benchmarks' screen: a full-HD monitor.
constexpr int benchWidth = 1920;
constexpr int benchHeight = 1080;
// One seed for every benchmark, so that runs compare like with like.
constexpr std::uint32_t benchSeed = 20261222;

struct ShapeCase {
    const char* name;  // as the tool spells it
    std::uint32_t bit;
};
extern const ShapeCase benchShapes[8];

// The settings of one case: only this shape, turning clockwise, no zoom, no
// completion delay; outlines or, with trail, "Connect Dots". The object size
// is chosen so that the full radius at the benchmark screen is exactly radius
// pixels (0 plots the path itself).
SaverSettings caseSettings(std::uint32_t shape, bool trail, int radius);
// The settings as a new user has them (circles of 8 %, no turning, no zoom),
// without the completion delay.
SaverSettings defaultCaseSettings();

// The window's creation, size and first clear on the virtual clock, drawing
// into window; the host holds a new engine made from the case's settings.
void startCaseRun(VirtualClockHost& host, Surface& window);

// The ticks of a cycle: step 0 builds the path, the last ends the cycle with
// the clear.
int ticksPerCycle();
// One timer tick of the window procedure.
void runCaseTick(VirtualClockHost& host, Surface& window);

// The path builder over every curve pair the saver allows, one pair a call,
// at the benchmark screen and the default radius; and the choice of the next
// pair. Each returns something the optimiser must keep.
struct CurvePairRun {
    CyclePath path;
    RandomGenerator random;
};
std::size_t allowedCurvePairs();
const void* buildPathOfPair(CurvePairRun& run, std::size_t pair);
const void* chooseNextCurvePair(CurvePairRun& run);

} // namespace lumetra
