#pragma once
// The benchmarks' view of the X display that a live run draws on: its root
// window and size, and a quick look at whether anything but black is on it.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <string>

namespace lumetra {

struct ScreenProbe {
    Display* display = nullptr;
    Window root = 0;
    int width = 0;
    int height = 0;
    XImage* image = nullptr;   // the whole root, in shared memory when the server allows
    XShmSegmentInfo segment{};
    bool shm = false;
};

// Opens $DISPLAY; false with the reason when there is none.
bool openProbe(ScreenProbe& probe, std::string& error);
void closeProbe(ScreenProbe& probe);

// Paints the root with its background again (black on a display started with -br).
void clearRoot(ScreenProbe& probe);

// How many pixels of the root are not black.
long litPixelsOnRoot(ScreenProbe& probe);

} // namespace lumetra
