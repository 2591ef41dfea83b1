#include "web/host/canvas_figure.h"

#include <cstddef>

namespace lumetra {
namespace {
// What one more rectangle costs the page, counted in pixels: each is its own
// putImageData call. The written tiles are worth it when they cover much less
// than their bounding rectangle (a large circle's outline, a star's corners).
constexpr long rectangleCost = 2048;
} // namespace

CanvasFigure::CanvasFigure(const SaverSettings& settings, std::uint32_t seed, int width, int height, double nowMs)
    : surface_(width, height), host_(settings)
{
    rgba_.assign(static_cast<std::size_t>(surface_.width()) * static_cast<std::size_t>(surface_.height()) * 4u, 0);
    startPageHost(host_, surface_, width, height, seed, nowMs);
}

void CanvasFigure::resize(int width, int height)
{
    surface_.resize(width, height);
    rgba_.assign(static_cast<std::size_t>(surface_.width()) * static_cast<std::size_t>(surface_.height()) * 4u, 0);
    resizePageHost(host_, surface_, width, height);
}

int CanvasFigure::wake(double nowMs) { return wakePageHost(host_, surface_, nowMs); }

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
