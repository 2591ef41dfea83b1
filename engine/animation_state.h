#pragma once
// The record of one running animation. Its engine owns it; the drawers and
// planners are handed the parts they change.
#include <cstdint>

#include "engine/colour_cycler.h"
#include "engine/cycle_path.h"
#include "engine/platform.h"
#include "engine/zoom_planner.h"

namespace lumetra {

struct VertexPoint {
    int x = 0;
    int y = 0;
};

// The drawers' vertex slots; the two halves of a compound star use different
// slots so that neither overwrites the other.
constexpr int vertexSlotCount = 8;

struct AnimationState {
    std::int32_t step = 0;        // the step the next tick draws, 0..360
    std::int32_t radius = 0;      // the object's current radius; 0 plots the path itself
    std::int32_t maxRadius = 0;   // the full-size radius, the zoom's upper bound
    std::int32_t areaWidth = 0;   // client width minus 2
    std::int32_t areaHeight = 0;  // client height minus 2
    std::uint32_t shape = 2;      // ShapeCircle
    std::uint32_t rotation = 2;   // RotateNone
    std::uint32_t zoomSpeed = 0;  // 0: the size stays this cycle
    std::int32_t firstStep = 0;   // set at step 0, cleared by the trail drawer
    TimerId timerId = 0;
    CyclePath path;
    ZoomPlannerState zoom;
    ColourCycler colour;
    VertexPoint vertices[vertexSlotCount];         // this step's corners
    VertexPoint previousVertices[vertexSlotCount]; // the last step's, where the trails start
};

} // namespace lumetra
