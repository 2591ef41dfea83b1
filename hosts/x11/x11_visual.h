#pragma once
// Which visuals the live saver can draw on: every TrueColor visual whose
// pixels are 8, 16, 24 or 32 bits (depths 15, 16, 24, 30 and 32 among them),
// the software surface's words converted to the visual's masks as they go to
// the server (pixel_format.h). PseudoColor, StaticGray and the other classes
// with a colormap are not drawn on.
#include <X11/Xlib.h>

#include <string>

#include "hosts/x11/pixel_format.h"

namespace lumetra {

// Empty when the visual is usable, and then format says its pixels; else what
// is wrong with it, for a message.
std::string visualProblem(Display* display, const Visual* visual, int depth, PixelFormat& format);

// The visual for a window of lumetra's own: the screen's default one when its
// pixels are the surface's words, else a 24- or 32-bit TrueColor visual of the
// screen, else the deepest usable TrueColor one (the default first). False
// when the screen has no usable visual.
bool findDrawableVisual(Display* display, int screen, Visual*& visual, int& depth, PixelFormat& format);

} // namespace lumetra
