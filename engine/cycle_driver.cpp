#include "engine/cycle_driver.h"

#include "engine/angle_tables.h"
#include "engine/animation_state.h"
#include "engine/arithmetic.h"
#include "engine/colour_cycler.h"
#include "engine/cycle_path.h"
#include "engine/object_choice.h"
#include "engine/random.h"
#include "engine/shape_renderer.h"
#include "engine/zoom_planner.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
std::int32_t fullRadius()
{
    const double factor = saverSettings.radiusFactor;
    const double byWidth = animationState.areaWidth * factor;
    const double byHeight = animationState.areaHeight * factor;
    return truncToInt(byWidth < byHeight ? byWidth : byHeight);
}

// The cycle's set-up at its first tick: full radius, path, object and zoom plan.
void beginCycle(Surface& dc)
{
    AnimationState& state = animationState;
    state.firstStep = 1;
    state.radius = fullRadius();
    buildPath();
    state.shape = chooseShape();
    state.rotation = chooseRotation();
    state.zoomSpeed = chooseZoomSpeed();
    if (state.zoomSpeed != 0)
        planZoom();
    if (saverSettings.joinTheDots == 1)
        dc.moveTo(state.path.startX, state.path.startY);
}

// After step 360: the figure is held for the completion delay, the next pair is
// chosen, the timer restarts and the window is cleared for the next cycle.
void endCycle(Host& host, Surface& dc)
{
    AnimationState& state = animationState;
    if (static_cast<double>(state.radius) < 0.001 && saverSettings.joinTheDots == 1)
        dc.lineTo(screenX(0), screenY(0));
    if (state.timerId != 0)
        host.stopTimer();
    for (std::int32_t second = 0; second < saverSettings.endDelay; ++second) {
        if (!host.sleep(1000))
            break;
    }
    chooseCurvePair();
    state.timerId = host.startTimer(saverSettings.stepInterval);
    state.step = 0;
    host.clearWindow(dc);
}
} // namespace

void onCreate(Host& host, std::uint32_t seedSeconds)
{
    buildAngleTables();
    animationState.timerId = host.startTimer(saverSettings.stepInterval);
    seedRandom(seedSeconds);
    resetColour();
    chooseCurvePair();
}

void onSize(std::uint32_t clientWidth, std::uint32_t clientHeight)
{
    AnimationState& state = animationState;
    state.areaWidth = static_cast<std::int32_t>(clientWidth & 0xFFFFu) - 2;
    state.areaHeight = static_cast<std::int32_t>(clientHeight & 0xFFFFu) - 2;
    state.radius = fullRadius();
    state.maxRadius = state.radius;
}

void onEraseBackground(Surface& dc, int clientWidth, int clientHeight)
{
    dc.fillBackground(0, 0, clientWidth, clientHeight);
}

void onTimer(Host& host, Surface& dc)
{
    AnimationState& state = animationState;
    dc.selectPen(nextColour());

    if (state.step == 0)
        beginCycle(dc);

    const std::int32_t x = screenX(state.step);
    const std::int32_t y = screenY(state.step);

    if (state.radius != 0) {
        if (state.zoomSpeed != 0)
            updateZoom();
        drawShape(dc, x, y);
    } else if (saverSettings.joinTheDots == 1) {
        dc.lineTo(x, y);
    } else {
        dc.setPixel(x, y, currentColour());
    }

    ++state.step;
    if (state.step > lastStep)
        endCycle(host, dc);

    dc.releasePen();
}

void onClose(Host& host)
{
    if (animationState.timerId != 0)
        host.stopTimer();
}

} // namespace lumetra
