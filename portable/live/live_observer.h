#pragma once
// What a live saver tells whoever watches its run; the shipped program passes
// none (nullptr).
#include <cstdint>

#include "portable/raster/damage_list.h"

namespace lumetra {

// How the pixels reach the display: none (nothing is drawn), copied through
// the connection, copied into shared memory, or drawn straight into it.
enum class PixelPath { NoPixels, PlainCopy, SharedCopy, SharedDirect };

struct LiveObserver {
    virtual ~LiveObserver() = default;
    virtual void ready(unsigned long /*window*/, int /*width*/, int /*height*/) {}
    virtual void resized(int /*width*/, int /*height*/) {}
    virtual void ticked(std::uint64_t /*ticksSoFar*/) {}
    virtual void held(std::uint64_t /*ms*/) {}
    virtual void presented(const char* /*what*/, const DamageRect& /*rect*/) {}
    // how many more ticks the run may draw; at 0 the run ends once its hold and clear are done
    virtual std::uint64_t ticksLeft() { return UINT64_MAX; }
    virtual void ended(const char* /*reason*/) {}

    // How the pixels reach the display from now on, said before ready and
    // before each resized.
    virtual void pixelPath(PixelPath /*path*/) {}
    // A new size that the saver refused for want of memory: it draws on at the old one.
    virtual void sizeRefused(int /*width*/, int /*height*/) {}
};

} // namespace lumetra
