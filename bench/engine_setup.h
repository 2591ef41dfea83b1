#pragma once
// The engine set up as a saver window of a given size would have it, with
// settings that fix the object, so that a benchmark measures one known case.
// Every use of the engine's functions and state by the benchmarks is here and
// in cycle_recording.cpp.
#include <cstddef>
#include <cstdint>

#include "portable/host/virtual_clock_host.h"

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
void useCaseSettings(std::uint32_t shape, bool trail, int radius);
// The settings as a new user has them (circles of 8 %, no turning, no zoom),
// without the completion delay.
void useDefaultSettings();
// Over the case's settings: the rotations and zoom options allowed.
void allowRotationsAndZoom(std::uint32_t rotations, std::uint32_t zoom);

// The engine state of a new process, then the window's creation, size and
// first clear on the virtual clock, drawing into window.
void startCaseRun(VirtualClockHost& host, Surface& window);

// The ticks of a cycle: step 0 builds the path, the last ends the cycle with
// the clear.
int ticksPerCycle();
// One timer tick of the window procedure.
void runCaseTick(VirtualClockHost& host, Surface& window);
// Before a tick: keeps the run inside the middle of its cycle (steps 1 to one
// before the last), so that the tick neither begins nor ends one.
void stayInMiddleOfCycle();

// The path builder over every curve pair the saver allows, one pair a call;
// and the choice of the next pair. Each returns something the optimiser must
// keep.
std::size_t allowedCurvePairs();
const void* buildPathOfPair(std::size_t pair);
const void* chooseNextCurvePair();

} // namespace lumetra
