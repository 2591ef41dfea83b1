#pragma once
// Which visuals the live saver can draw on: TrueColor of depth 24 or 32 whose
// pixels are 32-bit words with red, green and blue in the bytes of the
// software surface's own words (0x00RRGGBB), so a damaged rectangle goes to
// the server as it stands.
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace lumetra {

// Empty when the visual is usable, else what is wrong with it, for a message.
std::string visualProblem(Display* display, const Visual* visual, int depth);

// The screen's default visual when it is usable, else a usable 24- or 32-bit
// TrueColor visual of the screen. False when the screen has none.
bool findDrawableVisual(Display* display, int screen, Visual*& visual, int& depth);

// The bits to set in every pixel put on a window of this depth: a 32-bit
// visual carries alpha in the top byte, which must be opaque.
std::uint32_t opaqueBitsFor(int depth);

} // namespace lumetra
