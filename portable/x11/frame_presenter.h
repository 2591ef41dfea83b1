#pragma once
// Puts what changed in the software surface onto the window: each damaged
// rectangle is converted into the window's pixels (pixel_format.h) in an image
// of the window's size and put from there, through shared memory (MIT-SHM)
// when the server offers it, else as an XPutImage; a whole-window clear is a
// fill done by the server, with no pixels sent.
//
// The shared image is written while the server may still be reading an
// earlier put from it. That is safe here: the surface only ever gains newer
// pixels, each pixel that changes is in the damage of a later put, and the
// server does the puts in order, so what the window shows once the last put
// is done is the surface as it stood when that put was made. No put waits
// for the server, and no completion event wakes the loop.
//
// The shared-memory puts and the fills go out through the display's XCB
// connection (no Xlib request buffer, GC cache or per-request bookkeeping in
// the way), flushed with one poll and one write, and one read for the events
// that the flush may have taken in.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <xcb/xcb.h>

#include <functional>
#include <vector>

#include "portable/raster/software_surface.h"
#include "portable/x11/pixel_format.h"

namespace lumetra {

struct FramePresenter {
    Display* display = nullptr;
    xcb_connection_t* connection = nullptr; // the display's own, for the requests of each tick
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    PixelFormat format;
    GC gc = nullptr;
    bool shmAllowed = true;
    bool shm = false;                 // the image lives in shared memory
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    std::vector<unsigned char> plainPixels; // behind the image without shared memory
    int width = 0;
    int height = 0;

    // Told of every rectangle put ("put") or filled ("fill"), for the event log.
    std::function<void(const char* what, const DamageRect& rect)> onRequest;
};

// What a rectangle more costs the server, in pixels that it would rather
// copy: the surface gives fewer, larger rectangles for what each drawing
// wrote, or the bounding rectangle alone, when that comes cheaper.
constexpr long putRectangleCost = 1024;

// Sets the presenter up for the window and an image of width x height.
// Returns false when the image's memory cannot be had.
bool openPresenter(FramePresenter& presenter, Display* display, Window window, Visual* visual, int depth,
                   const PixelFormat& format, bool shmAllowed, int width, int height);
// A new size: a new image, after the server has done with the old one.
// Returns false when its memory cannot be had; there is then no image until a
// later resize succeeds.
bool resizePresenter(FramePresenter& presenter, int width, int height);
// The bytes that an image of width x height takes without shared memory.
std::size_t plainImageBytes(const FramePresenter& presenter, int width, int height);
// Fills the rectangle of the window with black on the server.
void fillOnServer(FramePresenter& presenter, const DamageRect& rect);
// Converts these rectangles of the surface into the image and puts them.
void putDamage(FramePresenter& presenter, const SoftwareSurface& surface, const std::vector<DamageRect>& damage);
// Sends the requests made so far; Xlib's own too when xlibToo (after requests
// made through Xlib, such as those of the event handling).
void flushPresenter(FramePresenter& presenter, bool xlibToo);
// Returns once the server has done every request sent so far.
void settlePresenter(FramePresenter& presenter);
void closePresenter(FramePresenter& presenter);

// The union of two rectangles; an empty one adds nothing.
DamageRect unionOf(const DamageRect& a, const DamageRect& b);

} // namespace lumetra
