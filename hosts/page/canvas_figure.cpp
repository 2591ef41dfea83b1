#include "hosts/page/canvas_figure.h"

#include <cmath>
#include <cstddef>

namespace lumetra {
namespace {
// What one more rectangle costs the page, counted in pixels: each is its own
// putImageData call. A tile's worth, as measured in Chromium
// (tests/web/measure.py): a tick of large stars puts its changes in about
// 0.75 ms at 256, 0.85 ms at 2048 and 2.2 ms as one bounding rectangle, and
// large circles gain as much.
constexpr long rectangleCost = 256;

std::int64_t nanosecondsOf(double ms) { return std::llround(ms * static_cast<double>(nanosecondsPerMillisecond)); }
} // namespace

CanvasFigure::CanvasFigure(const SaverSettings& settings, std::uint32_t seed, int width, int height, double nowMs)
    : surface_(width, height), host_(settings, pageCatchUpNs)
{
    rgba_.assign(static_cast<std::size_t>(surface_.width()) * static_cast<std::size_t>(surface_.height()) * 4u, 0);
    startClockedHost(host_, surface_, width, height, seed, nanosecondsOf(nowMs));
}

void CanvasFigure::resize(int width, int height)
{
    surface_.resize(width, height);
    rgba_.assign(static_cast<std::size_t>(surface_.width()) * static_cast<std::size_t>(surface_.height()) * 4u, 0);
    resizeSaverWindow(host_.engine, host_, surface_, width, height);
}

int CanvasFigure::wake(double nowMs)
{
    return static_cast<int>(wakeClockedHost(host_, surface_, nanosecondsOf(nowMs)));
}

double CanvasFigure::nextWakeMs() const
{
    const std::int64_t at = nextWakeNs(host_);
    return at < 0 ? -1.0 : static_cast<double>(at) / static_cast<double>(nanosecondsPerMillisecond);
}

const std::vector<DamageRect>& CanvasFigure::takeChanges()
{
    surface_.takeDamageRects(changes_, rectangleCost);
    const std::uint32_t* pixels = surface_.pixels();
    const std::size_t stride = static_cast<std::size_t>(surface_.width());
    for (const DamageRect& rect : changes_) {
        for (int y = rect.top; y < rect.bottom; ++y) {
            const std::uint32_t* word = pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(rect.left);
            std::uint8_t* byte = rgba_.data() + (static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(rect.left)) * 4u;
            for (int x = rect.left; x < rect.right; ++x, ++word, byte += 4) {
                byte[0] = static_cast<std::uint8_t>(*word >> 16);
                byte[1] = static_cast<std::uint8_t>(*word >> 8);
                byte[2] = static_cast<std::uint8_t>(*word);
                byte[3] = 255;
            }
        }
    }
    return changes_;
}

} // namespace lumetra
