#include "hosts/x11/live_surface.h"

namespace lumetra {

void LiveSurface::fillBackground(int left, int top, int right, int bottom)
{
    // Only a plain rectangle over the whole surface is the window's clear; an
    // inverted or partial one is drawn and sent like any other drawing.
    const bool whole = left <= 0 && top <= 0 && right >= surface_.width() && bottom >= surface_.height() &&
                       left <= right && top <= bottom;
    surface_.fillBackground(left, top, right, bottom);
    if (whole)
        noteClear();
}

} // namespace lumetra
