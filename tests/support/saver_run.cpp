#include "tests/support/saver_run.h"

#include <algorithm>

#include "engine/saver_engine.h"

namespace lumetra {

bool StoredNumbersKey::readNumber(const char* name, std::uint32_t& number)
{
    StoredValue value{};
    if (!storedValueFromName(name, value) || !numbers.present[static_cast<int>(value)])
        return false;
    number = numbers.number[static_cast<int>(value)];
    return true;
}

void RunSurface::arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    const long long width = static_cast<long long>(right) - left;
    const long long height = static_cast<long long>(bottom) - top;
    if (!drawOutsizedArcs && (width > largestRunArcSide || height > largestRunArcSide || -width > largestRunArcSide ||
        -height > largestRunArcSide)) {
        ++arcsLeftOut;
        return;
    }
    pixels.arc(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

namespace {
int surfaceSide(int clientSide) { return std::clamp(clientSide, 0, largestRunSurfaceSide); }
} // namespace

void SaverRun::start(const StoredNumbers& numbers, std::uint32_t seed, int clientWidth, int clientHeight)
{
    StoredNumbersKey key(numbers);
    SaverSettings settings = loadSettings(key);
    if (settings.endDelay > longestRunDelaySeconds)
        settings.endDelay = longestRunDelaySeconds;

    host.emplace(settings);
    window.arcsLeftOut = 0;
    surface.resize(surfaceSide(clientWidth), surfaceSide(clientHeight));
    startVirtualRun(*host, window, clientWidth, clientHeight, seed);
}

bool SaverRun::tick() { return runVirtualTick(*host, window); }

void SaverRun::resize(int clientWidth, int clientHeight)
{
    surface.resize(surfaceSide(clientWidth), surfaceSide(clientHeight));
    resizeSaverWindow(host->engine, *host, window, clientWidth, clientHeight);
}

void SaverRun::close() { host->engine.onClose(*host); }

} // namespace lumetra
