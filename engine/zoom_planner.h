#pragma once
// The zoom planner: how the radius grows and shrinks over a cycle that has a zoom speed.
#include <cstdint>

namespace lumetra {

struct ZoomPlannerState {
    std::int32_t zoomPhases = 0;   // ZoomOnePhase, ZoomTwoPhase or ZoomFourPhase
    bool zoomShrinking = false;
    std::int32_t zoomStep = 0;     // pixels per step, or steps per pixel (see zoomEveryStep)
    bool zoomEveryStep = false;
};

std::uint32_t choosePhaseCount();
std::uint32_t chooseStartSize();
// At step 0 of a zooming cycle: sets the plan and may lower the radius to a small start.
void planZoom();
// Before each step's shape: flips at the phase boundaries, moves the radius, clamps it.
void updateZoom();

} // namespace lumetra
