#pragma once
// The engine set up as a saver window of a given size would have it, with
// settings that fix the object, so that a benchmark measures one known case.
#include <cstdint>

#include "portable/host/virtual_clock_host.h"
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

// The window's creation, size and first clear on the virtual clock, drawing
// into window; the host holds a new engine made from the case's settings.
void startCaseRun(VirtualClockHost& host, Surface& window);

} // namespace lumetra
