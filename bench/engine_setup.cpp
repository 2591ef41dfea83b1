#include "engine_setup.h"

#include <utility>
#include <vector>

#include "engine/animation_state.h"
#include "engine/cycle_driver.h"
#include "engine/cycle_path.h"
#include "settings/record/choice_bits.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

const ShapeCase benchShapes[8] = {
    {"circle", ShapeCircle},   {"square", ShapeSquare},   {"triangle", ShapeTriangle}, {"star4", ShapeStar4},
    {"diamond", ShapeDiamond}, {"pyramid", ShapePyramid}, {"star6", ShapeStar6},       {"star8", ShapeStar8},
};

void useCaseSettings(std::uint32_t shape, bool trail, int radius)
{
    saverSettings = SaverSettings{};
    saverSettings.objectShape = shape;
    saverSettings.objectRotation = RotateClockwise;
    saverSettings.zoomOption = 0;
    saverSettings.joinTheDots = trail ? 1 : 0;
    saverSettings.endDelay = 0;
    // The full radius is the truncated product with the smaller side of the
    // drawing area (the client height less 2); half a pixel over lands on radius.
    saverSettings.radiusFactor = radius == 0 ? 0.0 : (radius + 0.5) / (benchHeight - 2);
}

void useDefaultSettings()
{
    saverSettings = SaverSettings{};
    saverSettings.endDelay = 0;
}

void allowRotationsAndZoom(std::uint32_t rotations, std::uint32_t zoom)
{
    saverSettings.objectRotation = rotations;
    saverSettings.zoomOption = zoom;
}

void startCaseRun(VirtualClockHost& host, Surface& window)
{
    animationState = AnimationState{};
    host = VirtualClockHost{};
    startVirtualRun(host, window, benchWidth, benchHeight, benchSeed);
}

int ticksPerCycle()
{
    return lastStep + 1;
}

void runCaseTick(VirtualClockHost& host, Surface& window)
{
    onTimer(host, window);
}

void stayInMiddleOfCycle()
{
    if (animationState.step >= lastStep)
        animationState.step = 1;
}

namespace {
const std::vector<std::pair<int, int>>& allowedPairs()
{
    static const std::vector<std::pair<int, int>> pairs = [] {
        std::vector<std::pair<int, int>> all;
        for (int x = 0; x < 50; ++x) {
            for (int y = 0; y < 50; ++y) {
                if (!isExcludedPair(x, y))
                    all.emplace_back(x, y);
            }
        }
        return all;
    }();
    return pairs;
}
} // namespace

std::size_t allowedCurvePairs()
{
    return allowedPairs().size();
}

const void* buildPathOfPair(std::size_t pair)
{
    animationState.path.curveX = allowedPairs()[pair].first;
    animationState.path.curveY = allowedPairs()[pair].second;
    buildPath();
    return &animationState.path;
}

const void* chooseNextCurvePair()
{
    chooseCurvePair();
    return &animationState.path.curveX;
}

} // namespace lumetra
