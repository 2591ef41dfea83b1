#pragma once
// Puts what changed in the software surface onto the window: only the damaged
// rectangles go to the server, through a shared-memory image (MIT-SHM) when
// the server offers one, else as an XPutImage of each rectangle.
//
// A shared image is read by the server after the requests have left, so a put
// into it waits for the server's completion event before the next one; damage
// that comes meanwhile is gathered and goes out with the next put.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "portable/raster/software_surface.h"

namespace lumetra {

struct FramePresenter {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    std::uint32_t opaqueBits = 0;     // alpha of a 32-bit visual
    bool shmAllowed = true;
    bool shm = false;                 // the image lives in shared memory
    int completionEventType = -1;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    std::vector<std::uint32_t> plainPixels; // behind the image without shared memory
    int width = 0;
    int height = 0;
    int putsInFlight = 0;             // shared-memory puts not yet completed
    std::vector<DamageRect> waiting;  // damage gathered while a put is in flight
    std::vector<DamageRect> putting;  // the rectangles of the put being made

    // Told of every rectangle put, for the event log.
    std::function<void(const DamageRect& rect)> onPut;
};

// Sets the presenter up for the window and an image of width x height.
void openPresenter(FramePresenter& presenter, Display* display, Window window, Visual* visual, int depth,
                   bool shmAllowed, int width, int height);
// A new size of the surface: a new image. Whatever was waiting is put first.
void resizePresenter(FramePresenter& presenter, const SoftwareSurface& surface);
// What a rectangle more costs the server, in pixels that it would rather
// copy: the surface sends the bounding rectangle instead of its written tiles
// when that comes cheaper.
constexpr long putRectangleCost = 1024;

// Puts these rectangles of the surface (with whatever was waiting), or gathers
// them when a shared-memory put is in flight.
void presentDamage(FramePresenter& presenter, const SoftwareSurface& surface, const std::vector<DamageRect>& damage);
// An event from the loop: a completion of a shared-memory put lets the
// gathered damage go out. Returns true when the event was the presenter's.
bool handlePresenterEvent(FramePresenter& presenter, const XEvent& event, const SoftwareSurface& surface);
// Puts everything that waits and returns once the server has drawn it.
void drainPresenter(FramePresenter& presenter, const SoftwareSurface& surface);
void closePresenter(FramePresenter& presenter);

// The union of two rectangles; an empty one adds nothing.
DamageRect unionOf(const DamageRect& a, const DamageRect& b);

} // namespace lumetra
