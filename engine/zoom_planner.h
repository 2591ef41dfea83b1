#pragma once
// The zoom planner: how the radius grows and shrinks over a cycle that has a zoom speed.
#include <cstdint>

#include "engine/random.h"

namespace lumetra {

struct ZoomPlannerState {
    std::int32_t zoomPhases = 0;   // ZoomOnePhase, ZoomTwoPhase or ZoomFourPhase
    bool zoomShrinking = false;
    std::int32_t zoomStep = 0;     // pixels per step, or steps per pixel (see zoomEveryStep)
    bool zoomEveryStep = false;
};

// ZoomOnePhase, ZoomTwoPhase or ZoomFourPhase among those allowed; four
// phases, without a draw, when the zoom option allows none.
std::uint32_t choosePhaseCount(std::uint32_t zoomOption, RandomGenerator& random);
// ZoomStartSmall or ZoomStartLarge among those allowed; large, without a
// draw, unless a small start is allowed.
std::uint32_t chooseStartSize(std::uint32_t zoomOption, RandomGenerator& random);
// At step 0 of a cycle with a zoom speed: sets the plan and may lower the
// radius to a small start.
void planZoom(ZoomPlannerState& zoom, std::int32_t& radius, std::uint32_t zoomSpeed, std::uint32_t zoomOption,
              RandomGenerator& random);
// Before each step's shape: flips at the phase boundaries, moves the radius,
// clamps it into 1..maxRadius.
void updateZoom(ZoomPlannerState& zoom, std::int32_t& radius, std::int32_t step, std::int32_t maxRadius);

} // namespace lumetra
