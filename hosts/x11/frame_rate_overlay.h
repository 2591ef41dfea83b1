#pragma once
// What -fps shows, as XScreenSaver's own savers show it: the images drawn per
// second and the share of one CPU that the saver took, measured over each
// second and written in the window's top-left corner over the figure, in
// white on a black box, with the server's fixed font.
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace lumetra {

struct FrameRateOverlay {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr; // none: nothing is shown
    unsigned long white = 0, black = 0; // in the window's visual
    std::int64_t sinceNs = 0;    // the start of the second being measured
    std::int64_t cpuSinceNs = 0;
    std::uint64_t ticksSince = 0;
    std::string lines[2];        // empty until the first second is measured
};

// Opens the font and the GC; without the font the overlay shows nothing.
void openFrameRate(FrameRateOverlay& overlay, Display* display, Window window, unsigned long white,
                   unsigned long black, std::int64_t nowNs);
// Ends the second being measured once it is over; true when the text changed.
bool measureFrameRate(FrameRateOverlay& overlay, std::uint64_t ticks, std::int64_t nowNs);
// Draws the box and its text over what the window shows.
void drawFrameRate(const FrameRateOverlay& overlay);
// When the next second's figures are due.
std::int64_t nextFrameRateNs(const FrameRateOverlay& overlay);
void closeFrameRate(FrameRateOverlay& overlay);

} // namespace lumetra
