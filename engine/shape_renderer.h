#pragma once
// The cycle's object drawn at one path point: a closed outline, or with
// "Connect Dots" the trails of its corners since the previous step.
#include <cstdint>

#include "engine/animation_state.h"
#include "engine/platform.h"

namespace lumetra {

// The drawers read the state's shape, rotation, radius and step. A joinTheDots
// of 0 draws the outline; any other value draws the corners' trails from their
// last positions, keeping the state's vertex slots and clearing its firstStep.
void drawShape(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y);

void drawCircle(Surface& dc, const AnimationState& state, int x, int y);
void drawSquare(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y);
void drawDiamond(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y);
void drawTriangle(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y);
void drawPyramid(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y);
void drawStar4(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y);
void drawStar6(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y);
void drawStar8(Surface& dc, AnimationState& state, std::int32_t joinTheDots, int x, int y);

} // namespace lumetra
