#pragma once
// One figure on one canvas: a saver window of its own (settings, engine, a
// clocked host that catches up within 50 ms, software surface) and the
// canvas's copy of its pixels. The page's clock is performance.now(), in
// milliseconds; the host counts in nanoseconds. A page makes
// one per canvas; figures share nothing but the engine's read-only tables.
//
// The canvas takes RGBA bytes while the surface keeps GDI's 0x00RRGGBB words,
// so each wake converts only the rectangles that the ticks wrote, and the page
// puts only those on its canvas.
#include <cstdint>
#include <vector>

#include "surface/software_surface.h"
#include "settings/record/saver_settings.h"
#include "hosts/common/clocked_host.h"

namespace lumetra {

class CanvasFigure {
public:
    // Window creation with this seed at nowMs, in a client area of width x
    // height device pixels.
    CanvasFigure(const SaverSettings& settings, std::uint32_t seed, int width, int height, double nowMs);

    // The canvas changed size: the size message and the whole clear.
    void resize(int width, int height);
    // A wake of the page's clock; the ticks it delivered.
    int wake(double nowMs);
    // When the figure next has something to do; negative when nothing is scheduled.
    double nextWakeMs() const;
    bool holding() const { return host_.engine.holding(); }

    int width() const { return surface_.width(); }
    int height() const { return surface_.height(); }
    // Rows top-down, four bytes a pixel: red, green, blue, 255.
    const std::uint8_t* rgba() const { return rgba_.data(); }
    // What changed on the canvas since the last call, as rectangles, which
    // are then forgotten; the bytes under them are up to date.
    const std::vector<DamageRect>& takeChanges();
    // What the last takeChanges returned.
    const std::vector<DamageRect>& changes() const { return changes_; }

    const SaverSettings& settings() const { return host_.engine.settings(); }

private:
    SoftwareSurface surface_;
    ClockedHost host_;
    std::vector<std::uint8_t> rgba_;
    std::vector<DamageRect> changes_;
};

} // namespace lumetra
