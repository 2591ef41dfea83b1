#include "engine/saver_engine.h"

#include "engine/arithmetic.h"
#include "engine/colour_cycler.h"
#include "engine/cycle_path.h"
#include "engine/object_choice.h"
#include "engine/shape_renderer.h"
#include "engine/zoom_planner.h"

namespace lumetra {

std::int32_t SaverEngine::fullRadius() const
{
    const double factor = settings_.radiusFactor;
    const double byWidth = state_.areaWidth * factor;
    const double byHeight = state_.areaHeight * factor;
    return truncToInt(byWidth < byHeight ? byWidth : byHeight);
}

void SaverEngine::onCreate(Host& host, std::uint32_t seedSeconds)
{
    state_.timerId = host.startTimer(settings_.stepInterval);
    random_.seed(seedSeconds);
    resetColour(state_.colour, random_);
    chooseCurvePair(state_.path, random_);
}

void SaverEngine::onSize(std::uint32_t clientWidth, std::uint32_t clientHeight)
{
    state_.areaWidth = static_cast<std::int32_t>(clientWidth & 0xFFFFu) - 2;
    state_.areaHeight = static_cast<std::int32_t>(clientHeight & 0xFFFFu) - 2;
    state_.radius = fullRadius();
    state_.maxRadius = state_.radius;
}

void SaverEngine::onEraseBackground(Surface& dc, int clientWidth, int clientHeight)
{
    dc.fillBackground(0, 0, clientWidth, clientHeight);
}

// The cycle's set-up at its first tick: full radius, path, object and zoom plan.
void SaverEngine::beginCycle(Surface& dc)
{
    state_.firstStep = 1;
    state_.radius = fullRadius();
    buildPath(state_.path, random_, state_.areaWidth, state_.areaHeight, state_.radius);
    state_.shape = chooseShape(settings_.objectShape, random_);
    state_.rotation = chooseRotation(settings_.objectRotation, random_);
    state_.zoomSpeed = chooseZoomSpeed(settings_.zoomOption, random_);
    if (state_.zoomSpeed != 0)
        planZoom(state_.zoom, state_.radius, state_.zoomSpeed, settings_.zoomOption, random_);
    if (settings_.joinTheDots == 1)
        dc.moveTo(state_.path.startX, state_.path.startY);
}

// What follows the completion delay: the next pair, the timer restarted and
// the window cleared for the next cycle.
void SaverEngine::startNextCycle(Host& host, Surface& dc)
{
    chooseCurvePair(state_.path, random_);
    state_.timerId = host.startTimer(settings_.stepInterval);
    state_.step = 0;
    host.clearWindow(dc);
}

std::uint64_t SaverEngine::tick(Host& host, BlockingHost* waiter, Surface& dc)
{
    dc.selectPen(nextColour(state_.colour, settings_.colourOption));

    if (state_.step == 0)
        beginCycle(dc);

    const std::int32_t x = screenX(state_.path, state_.step, state_.radius);
    const std::int32_t y = screenY(state_.path, state_.step, state_.radius);

    if (state_.radius != 0) {
        if (state_.zoomSpeed != 0)
            updateZoom(state_.zoom, state_.radius, state_.step, state_.maxRadius);
        drawShape(dc, state_, settings_.joinTheDots, x, y);
    } else if (settings_.joinTheDots == 1) {
        dc.lineTo(x, y);
    } else {
        dc.setPixel(x, y, currentColour(state_.colour));
    }

    std::uint64_t holdMs = 0;
    ++state_.step;
    if (state_.step > lastStep) {
        // After step 360 the connected path is closed back to its start, and
        // the figure is held for the completion delay.
        if (static_cast<double>(state_.radius) < 0.001 && settings_.joinTheDots == 1)
            dc.lineTo(screenX(state_.path, 0, state_.radius), screenY(state_.path, 0, state_.radius));
        if (state_.timerId != 0)
            host.stopTimer();
        if (waiter) {
            for (std::int32_t second = 0; second < settings_.endDelay; ++second) {
                if (!waiter->sleep(1000))
                    break;
            }
        } else if (settings_.endDelay > 0) {
            holdMs = static_cast<std::uint64_t>(settings_.endDelay) * 1000u;
        }
        if (holdMs == 0)
            startNextCycle(host, dc);
        else
            holding_ = true;
    }

    dc.releasePen();
    return holdMs;
}

void SaverEngine::onTimer(BlockingHost& host, Surface& dc) { tick(host, &host, dc); }

std::uint64_t SaverEngine::onTimerHolding(Host& host, Surface& dc) { return tick(host, nullptr, dc); }

void SaverEngine::endHold(Host& host, Surface& dc)
{
    if (!holding_)
        return;
    holding_ = false;
    startNextCycle(host, dc);
}

void SaverEngine::onClose(Host& host)
{
    if (state_.timerId != 0)
        host.stopTimer();
}

void startSaverWindow(SaverEngine& engine, Host& host, Surface& surface, int clientWidth, int clientHeight,
                      std::uint32_t seed)
{
    engine.onCreate(host, seed);
    resizeSaverWindow(engine, host, surface, clientWidth, clientHeight);
}

void sizeSaverWindow(SaverEngine& engine, Host& host, int clientWidth, int clientHeight)
{
    host.clientSized(clientWidth, clientHeight);
    engine.onSize(static_cast<std::uint32_t>(clientWidth), static_cast<std::uint32_t>(clientHeight));
}

void resizeSaverWindow(SaverEngine& engine, Host& host, Surface& surface, int clientWidth, int clientHeight)
{
    sizeSaverWindow(engine, host, clientWidth, clientHeight);
    SaverEngine::onEraseBackground(surface, clientWidth, clientHeight);
}

} // namespace lumetra
