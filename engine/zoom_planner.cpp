#include "engine/zoom_planner.h"

#include <cmath>

#include "engine/arithmetic.h"
#include "settings/record/choice_bits.h"

namespace lumetra {
namespace {
struct SpeedFractions {
    double change;     // how much of the full radius one phase changes
    double smallStart; // how much of it a small start keeps
};

SpeedFractions fractionsOf(std::uint32_t zoomSpeed)
{
    switch (zoomSpeed) {
    case ZoomMedium: return {0.7, 0.3};
    case ZoomHigh: return {0.9, 0.1};
    case ZoomVeryHigh: return {0.99, 0.01};
    default: return {0.4, 0.6};
    }
}

std::int32_t phaseLengthOf(std::int32_t zoomPhases)
{
    switch (zoomPhases) {
    case ZoomTwoPhase: return 180;
    case ZoomFourPhase: return 90;
    default: return 360;
    }
}

bool isPhaseBoundary(std::int32_t zoomPhases, std::int32_t step)
{
    if (zoomPhases == ZoomTwoPhase)
        return step == 180;
    if (zoomPhases == ZoomFourPhase)
        return step == 90 || step == 180 || step == 270;
    return false;
}
} // namespace

std::uint32_t choosePhaseCount(std::uint32_t zoomOption, RandomGenerator& random)
{
    const std::uint32_t allowed = zoomOption & (ZoomOnePhase | ZoomTwoPhase | ZoomFourPhase);
    std::uint32_t phases = ZoomFourPhase;
    if (allowed != 0) {
        do
            phases = 1u << (random.next() % 3 + 5);
        while ((allowed & phases) == 0);
    }
    return phases;
}

std::uint32_t chooseStartSize(std::uint32_t zoomOption, RandomGenerator& random)
{
    if ((zoomOption & ZoomStartSmall) == 0)
        return ZoomStartLarge;
    for (;;) {
        std::uint32_t start = 1u << (random.next() % 2 + 8);
        if (zoomOption & start)
            return start;
    }
}

void planZoom(ZoomPlannerState& zoom, std::int32_t& radius, std::uint32_t zoomSpeed, std::uint32_t zoomOption,
              RandomGenerator& random)
{
    zoom.zoomPhases = static_cast<std::int32_t>(choosePhaseCount(zoomOption, random));
    zoom.zoomShrinking = chooseStartSize(zoomOption, random) == ZoomStartLarge;
    const std::int32_t phaseLength = phaseLengthOf(zoom.zoomPhases);
    const SpeedFractions fractions = fractionsOf(zoomSpeed);

    // Steps per one-pixel change. A radius of 0 divides by zero here: the
    // infinite quotient converts to the integer indefinite, which takes the
    // every-step reading below with a step of 0.
    zoom.zoomStep = truncToInt(std::ceil(phaseLength / (radius * fractions.change)));
    if (zoom.zoomStep <= 1) {
        zoom.zoomEveryStep = true;
        zoom.zoomStep = truncToInt(std::floor(radius * fractions.change / phaseLength));
    } else {
        zoom.zoomEveryStep = false;
    }

    if (!zoom.zoomShrinking) {
        if (zoom.zoomEveryStep)
            radius = truncToInt(std::floor(radius * fractions.smallStart));
        else
            radius = wrapSub(radius, phaseLength / zoom.zoomStep);
        if (radius < 1)
            radius = 1;
    }
}

void updateZoom(ZoomPlannerState& zoom, std::int32_t& radius, std::int32_t step, std::int32_t maxRadius)
{
    if (isPhaseBoundary(zoom.zoomPhases, step))
        zoom.zoomShrinking = !zoom.zoomShrinking;

    if (zoom.zoomEveryStep) {
        radius = zoom.zoomShrinking ? wrapSub(radius, zoom.zoomStep) : wrapAdd(radius, zoom.zoomStep);
    } else if (step % zoom.zoomStep == 0) {
        radius = zoom.zoomShrinking ? wrapSub(radius, 1) : wrapAdd(radius, 1);
    }

    if (radius < 1)
        radius = 1;
    if (radius > maxRadius)
        radius = maxRadius;
}

} // namespace lumetra
