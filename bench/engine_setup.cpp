#include "engine_setup.h"

#include <utility>
#include <vector>

#include "engine/cycle_path.h"
#include "settings/record/choice_bits.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

const ShapeCase benchShapes[8] = {
    {"circle", ShapeCircle},   {"square", ShapeSquare},   {"triangle", ShapeTriangle}, {"star4", ShapeStar4},
    {"diamond", ShapeDiamond}, {"pyramid", ShapePyramid}, {"star6", ShapeStar6},       {"star8", ShapeStar8},
};

SaverSettings caseSettings(std::uint32_t shape, bool trail, int radius)
{
    SaverSettings settings;
    settings.objectShape = shape;
    settings.objectRotation = RotateClockwise;
    settings.zoomOption = 0;
    settings.joinTheDots = trail ? 1 : 0;
    settings.endDelay = 0;
    // The full radius is the truncated product with the smaller side of the
    // drawing area (the client height less 2); half a pixel over lands on radius.
    settings.radiusFactor = radius == 0 ? 0.0 : (radius + 0.5) / (benchHeight - 2);
    return settings;
}

SaverSettings defaultCaseSettings()
{
    SaverSettings settings;
    settings.endDelay = 0;
    return settings;
}

void startCaseRun(VirtualClockHost& host, Surface& window)
{
    startVirtualRun(host, window, benchWidth, benchHeight, benchSeed);
}

int ticksPerCycle()
{
    return lastStep + 1;
}

void runCaseTick(VirtualClockHost& host, Surface& window)
{
    host.engine.onTimer(host, window);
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

const void* buildPathOfPair(CurvePairRun& run, std::size_t pair)
{
    // The radius of the default object size at the benchmark screen (8 % of 1078).
    constexpr std::int32_t defaultRadius = 86;
    run.path.curveX = allowedPairs()[pair].first;
    run.path.curveY = allowedPairs()[pair].second;
    buildPath(run.path, run.random, benchWidth - 2, benchHeight - 2, defaultRadius);
    return &run.path;
}

const void* chooseNextCurvePair(CurvePairRun& run)
{
    chooseCurvePair(run.path, run.random);
    return &run.path.curveX;
}

} // namespace lumetra
