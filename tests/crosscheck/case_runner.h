#pragma once
// Runs one case of the table on a window of either build: the same calls on
// the engine's Surface, and for a whole run the saver's own messages on the
// Linux build's virtual clock, so that the two sides differ in nothing but
// the surface that draws.
#include <cstdint>

#include "engine/platform.h"
#include "case_table.h"

namespace lumetra {

// Every pixel of the window holds this before a case draws, so that a pixel
// that one side writes and the other leaves alone shows, whatever it writes.
constexpr std::uint32_t UntouchedPixel = 0x00CCCCCCu; // as the DIB's word reads
// The pen of a drawing case until a pen call: no channel equals another, so a
// swap of red and blue shows too.
constexpr ColourRef CasePenColour = 0x004080FFu; // red FF, green 80, blue 40

// The window of one side, as the case runner sees it.
struct CaseWindow {
    virtual ~CaseWindow() = default;
    // The device context for one message (a tick, or the start-up's clear),
    // valid until closeSurface. The window's current position persists from
    // one message to the next, as the saver window's own device context keeps it.
    virtual Surface& openSurface() = 0;
    virtual void closeSurface() = 0;
    // The window holds a picture to compare: its pixels are kept as the next frame.
    virtual void keepFrame() = 0;
};

// A drawing case keeps one frame, after its last call. A whole run keeps one
// frame just before each clear at the end of a cycle and one after its last tick.
void runCrossCase(const CrossCase& c, CaseWindow& window);

} // namespace lumetra
