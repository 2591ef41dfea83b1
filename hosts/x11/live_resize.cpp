// A new size of the live saver's window: the memory it takes tried first,
// then the image, the surface and the engine moved to it together, or the old
// size kept when the memory cannot be had.
#include <cstdio>
#include <memory>
#include <new>

#include "engine/saver_engine.h"
#include "hosts/x11/live_session.h"

namespace lumetra {
namespace {
// Whether the memory that a new size takes can be had, asked before anything
// is given up: the surface's pixels (none when it draws straight into the
// shared image) and damage tiles, and an image of the window's pixels (in the
// process's own memory when shared memory fails), held together with what the
// old size holds: more than a resize takes at its peak, on the path that the
// saver takes now. Without an address-space limit the answer is almost always
// yes; with one (ulimit -v) it is exact.
bool memoryForSize(const LiveSession& s, int width, int height)
{
    const std::size_t w = static_cast<std::size_t>(clampFramebufferSide(width));
    const std::size_t h = static_cast<std::size_t>(clampFramebufferSide(height));
    // The pixels, and a sixteenth more and a mebibyte for the surface's own
    // records of what was drawn (a byte per 64 pixels, and a bounded list).
    const std::size_t pixelBytes = drawsIntoImage(s.presenter) ? 0 : w * h * 4;
    const std::size_t surfaceBytes = pixelBytes + w * h / 16 + (std::size_t{1} << 20);
    const std::size_t imageBytes =
        plainImageBytes(s.presenter, static_cast<int>(w), static_cast<int>(h));
    std::unique_ptr<unsigned char[]> surfaceBlock(new (std::nothrow) unsigned char[surfaceBytes]);
    std::unique_ptr<unsigned char[]> imageBlock(new (std::nothrow) unsigned char[imageBytes + 1]);
    return surfaceBlock && imageBlock;
}

// The saver goes on at the size it has, drawing into the top-left part of the
// window, and says so once.
void refuseSize(LiveSession& s, int width, int height)
{
    if (s.observer)
        s.observer->sizeRefused(width, height);
    if (!s.sizeRefusalSaid) {
        std::fprintf(stderr, "lumetra: not enough memory for a window of %dx%d; drawing on at %dx%d\n", width,
                     height, s.surface.width(), s.surface.height());
        s.sizeRefusalSaid = true;
    }
}
} // namespace

// A size change: the size message, then the full redraw that a window class
// with CS_HREDRAW | CS_VREDRAW gets, which clears the figure drawn so far.
void resize(LiveSession& s, int width, int height)
{
    if (!memoryForSize(s, width, height)) {
        refuseSize(s, width, height);
        return;
    }
    try {
        s.host.nowNs = monotonicNs();
        // The image and the surface together: the old ones stand until the
        // new ones are there.
        if (!resizePresenter(s.presenter, s.surface.software(), width, height)) {
            refuseSize(s, width, height);
            return;
        }
        resizeSaverWindow(s.host.engine, s.host, s.surface, width, height);
    } catch (const std::bad_alloc&) {
        // The image and the surface stand as resizePresenter left them, whole;
        // whatever the engine half made is left alone, and nothing is drawn any more.
        std::fprintf(stderr, "lumetra: not enough memory for a window of %dx%d; the saver ends\n", width, height);
        endRun(s, LiveEnd::OutOfMemory);
        return;
    }
    s.exposed = DamageRect{0, 0, s.surface.width(), s.surface.height()};
    if (s.observer) {
        s.observer->pixelPath(pixelPathOf(s));
        s.observer->resized(width, height);
    }
}

} // namespace lumetra
