#pragma once
// What a live saver tells whoever watches its run: a suite's probe or a
// benchmark, which keep their own code; the shipped program watches nothing
// and passes no observer. Every call has an empty default, so an observer
// takes only what it needs.
#include <cstdint>
#include <limits>

#include "surface/damage_list.h"

namespace lumetra {

// How the pixels reach the display: none (nothing is drawn), copied through
// the connection, copied into shared memory, or drawn straight into it.
enum class PixelPath { NoPixels, PlainCopy, SharedCopy, SharedDirect };

struct LiveObserver {
    virtual ~LiveObserver() = default;
    // The saver's window (its id on the display; 0 where it has none) is up
    // with this size in pixels, drawn once.
    virtual void ready(unsigned long window, int width, int height)
    {
        (void)window;
        (void)width;
        (void)height;
    }
    // The window took a new size, and was cleared.
    virtual void resized(int width, int height)
    {
        (void)width;
        (void)height;
    }
    // After the ticks of a wake: how many the run has drawn so far.
    virtual void ticked(std::uint64_t ticksSoFar) { (void)ticksSoFar; }
    // A tick ended a cycle: the finished figure is held this long.
    virtual void held(std::uint64_t ms) { (void)ms; }
    // A rectangle sent to the display, as what ("put", "fill").
    virtual void presented(const char* what, const DamageRect& rect)
    {
        (void)what;
        (void)rect;
    }
    // How many more ticks the run may draw. At 0 it draws no more, and ends
    // once a hold under way and its clear are done, as a dismissal ends it.
    virtual std::uint64_t ticksLeft() { return std::numeric_limits<std::uint64_t>::max(); }
    // The run ends, for this reason ("key", "signal", "tick limit", ...).
    virtual void ended(const char* reason) { (void)reason; }
    // How the pixels reach the display from now on, said before ready and
    // before each resized.
    virtual void pixelPath(PixelPath path) { (void)path; }
    // What a rectangle more costs, in pixels, when the damage is taken as
    // rectangles to put: the saver's own figure unless a benchmark sweeps it.
    virtual long rectangleCost(long saversOwn) { return saversOwn; }
    // A new size that the saver refused for want of memory: it draws on at
    // the size it has.
    virtual void sizeRefused(int width, int height)
    {
        (void)width;
        (void)height;
    }
};

} // namespace lumetra
