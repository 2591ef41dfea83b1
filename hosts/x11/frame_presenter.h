#pragma once
// Puts what changed in the software surface onto the window: each damaged
// rectangle is converted into the window's pixels (pixel_format.h) in an image
// of the window's size and put from there, through shared memory (MIT-SHM)
// when the server offers it, else as an XPutImage; a whole-window clear is a
// fill done by the server, with no pixels sent.
//
// Where the shared image's pixels are laid out as the surface's own words (32
// bits a pixel, rows of exactly the width, this machine's byte order, the
// masks 0xFF0000, 0xFF00 and 0xFF, and a top byte that the visual ignores: a
// depth of 24, not a 32-bit visual whose top byte is alpha), the surface
// draws straight into the image and its damage is put with no copy at all.
// The surface then lives in the image's memory, so the presenter moves it
// whenever the image changes: into the new image before the old one goes,
// back to memory of its own when the new image is not of that layout, and out
// of the image before it is closed.
//
// The shared image is written while the server may still be reading an
// earlier put from it. That is safe here: the surface only ever gains newer
// pixels, each pixel that changes is in the damage of a later put, and the
// server does the puts in order, so what the window shows once the last put
// is done is the surface as it stood when that put was made. No put waits
// for the server, and no completion event wakes the loop. Drawing straight
// into the image keeps that true: a pixel reaches the image as it is drawn
// instead of as it is put, still before the put whose damage holds it is
// sent, and a whole clear, whose damage is forgotten, is the server's fill,
// which it does after every earlier put.
//
// The shared-memory puts and the fills are written to the display's socket
// by the presenter's request writer (request_writer.h): no Xlib request
// buffer, GC cache or per-request bookkeeping in the way, one write a tick,
// and no read of the socket on the way.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <xcb/xcb.h>

#include <memory>
#include <vector>

#include "hosts/live/live_observer.h"
#include "surface/software_surface.h"
#include "hosts/x11/pixel_format.h"
#include "hosts/x11/request_writer.h"

namespace lumetra {

// One image of the window's size and the memory behind it.
struct WindowImage {
    XImage* image = nullptr;
    bool shm = false;    // the image lives in shared memory
    bool direct = false; // its pixels are the surface's own: drawn into, put with no copy
    std::unique_ptr<XShmSegmentInfo> segment; // the image keeps a pointer to it
    std::vector<unsigned char> plainPixels;   // behind the image without shared memory
};

struct FramePresenter {
    Display* display = nullptr;
    xcb_connection_t* connection = nullptr; // the display's own, for the requests of each tick
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    PixelFormat format;
    GC gc = nullptr;
    GC putGc = nullptr; // the shared puts', clipped to each tick's rectangles
    std::vector<xcb_rectangle_t> clip; // room for them
    // Where the socket's owner calls back, so it stays put however the presenter moves.
    std::unique_ptr<RequestWriter> writer;
    bool shmAllowed = true;
    WindowImage current; // none while the size is 0
    int width = 0;
    int height = 0;

    // Told of every rectangle put ("put") or filled ("fill"); none for the shipped program.
    LiveObserver* observer = nullptr;
};

// What a rectangle more costs, in pixels that would rather be copied: the
// surface gives fewer, larger rectangles for what each drawing wrote, or the
// bounding rectangle alone, when that comes cheaper. Through shared memory a
// tick's rectangles are one put of their bounds clipped to them, where a
// rectangle is a box of the clip region for the server, not a request of its
// own; the figure is chosen from the server's CPU time measured against it
// (docs/benchmarks.md, "What the X server is sent").
constexpr long putRectangleCost = 256;

// Sets the presenter up for the window and an image of width x height (each
// side clamped as the surface clamps it), and gives the surface that size:
// drawn into the image, or into memory of its own. Returns false when the
// memory cannot be had.
bool openPresenter(FramePresenter& presenter, Display* display, Window window, Visual* visual, int depth,
                   const PixelFormat& format, bool shmAllowed, SoftwareSurface& surface, int width, int height);
// A new size for the image and the surface, as resize() gives it to the
// surface (the top-left part kept, the rest black): the new image is made
// while the old one stands, the surface moves into it (or into memory of its
// own), and only then does the old image go, once the server has done with
// it. Where shared memory fails for the new image, the pixels go through the
// process's own memory and XPutImage instead. Returns false, with the image
// and the surface as they were, when the memory cannot be had.
bool resizePresenter(FramePresenter& presenter, SoftwareSurface& surface, int width, int height);
// The bytes that an image of width x height takes without shared memory.
std::size_t plainImageBytes(const FramePresenter& presenter, int width, int height);
// True while the surface draws straight into the image; the next size is
// then expected to do so too, needing no pixels of the surface's own.
bool drawsIntoImage(const FramePresenter& presenter);
// Fills the rectangle of the window with black on the server.
void fillOnServer(FramePresenter& presenter, const DamageRect& rect);
// Puts these rectangles of the surface, converted into the image first unless
// the surface is drawn straight into it. Through shared memory they are one
// put of their bounding rectangle with the GC clipped to them (overlapping
// rectangles are joined by the server, as every X server from the X.Org
// sources does); otherwise a put each.
void putDamage(FramePresenter& presenter, const SoftwareSurface& surface, const std::vector<DamageRect>& damage);
// Sends the requests made so far; Xlib's own too when xlibToo (after requests
// made through Xlib, such as those of the event handling). Events that the
// sending read from the socket are in Xlib's queue afterwards.
void flushPresenter(FramePresenter& presenter, bool xlibToo);
// Returns once the server has done every request sent so far.
void settlePresenter(FramePresenter& presenter);
// Frees the image and the GC, before the display is closed: a shared segment
// is detached here and left for the server to let go of as the client goes
// (it was marked for removal when attached, so it goes then), so that the
// frame's pages are freed by the server, not on the way out. A surface drawn
// into the image is left empty, with no pixels, before the image goes.
void closePresenter(FramePresenter& presenter, SoftwareSurface& surface);
// The same, for a process that ends with the connection closed under it:
// the surface leaves the image and a shared segment is detached as above, but
// nothing is sent to the server, which frees the GCs and lets go of the
// segment when it sees the connection closed.
void leavePresenter(FramePresenter& presenter, SoftwareSurface& surface);

// The union of two rectangles; an empty one adds nothing.
DamageRect unionOf(const DamageRect& a, const DamageRect& b);

} // namespace lumetra
