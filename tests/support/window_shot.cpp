#include "window_shot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "surface/png_writer.h"
#include "surface/software_surface.h"
#include "hosts/x11/x11_visual.h"

namespace lumetra {
namespace {
// A window that is gone, or reaches off the screen, is an error to report,
// not the end of the process.
int ignoreError(Display*, XErrorEvent*) { return 0; }
} // namespace

// What the window shows, read over a connection of its own once the saver
// has had the server do all it sent, widened from the visual's bits to the
// surface's bytes.
bool saveWindowShot(const char* displayName, unsigned long window, const std::string& path, std::string& error)
{
    Display* display = XOpenDisplay(displayName);
    if (!display) {
        error = "the display could not be opened to read the window";
        return false;
    }
    XSetErrorHandler(ignoreError);
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    PixelFormat format;
    if (XGetWindowAttributes(display, window, &attributes) &&
        visualProblem(display, attributes.visual, attributes.depth, format).empty())
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    bool written = false;
    if (!image) {
        error = "the window's pixels could not be read";
    } else {
        SoftwareSurface shot(attributes.width, attributes.height);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                shot.setPixel(x, y,
                              colourOfPixel(surfaceWordOf(format, static_cast<std::uint32_t>(XGetPixel(image, x, y)))));
        XDestroyImage(image);
        written = writePng(shot, path, error);
    }
    XCloseDisplay(display);
    return written;
}

} // namespace lumetra
