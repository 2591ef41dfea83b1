#include "portable/x11/frame_presenter.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/shm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <new>

#include "portable/x11/x11_errors.h"

namespace lumetra {
namespace {
constexpr int nativeByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

void destroyImageHeader(XImage* image)
{
    // The pixels belong to the presenter, not to the image.
    image->data = nullptr;
    XDestroyImage(image);
}

bool makeSharedImage(FramePresenter& p)
{
    if (!p.shmAllowed || !XShmQueryExtension(p.display) || ImageByteOrder(p.display) != nativeByteOrder)
        return false;
    // The image keeps a pointer to the segment record: it must be the presenter's own.
    XShmSegmentInfo& segment = p.segment;
    segment = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(p.display, p.visual, static_cast<unsigned>(p.depth), ZPixmap, nullptr,
                                    &segment, static_cast<unsigned>(p.width), static_cast<unsigned>(p.height));
    if (!image)
        return false;
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height,
                           IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        destroyImageHeader(image);
        return false;
    }
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        destroyImageHeader(image);
        return false;
    }
    image->data = segment.shmaddr;
    segment.readOnly = False;
    // A server on another machine refuses the attach; that error is ours to catch.
    beginErrorTrap(p.display);
    const Bool attached = XShmAttach(p.display, &segment);
    const bool refused = endErrorTrap(p.display) != 0 || !attached;
    // Marked for removal now: the segment goes when both sides have detached,
    // however the process ends.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (refused) {
        shmdt(segment.shmaddr);
        destroyImageHeader(image);
        segment = XShmSegmentInfo{};
        return false;
    }
    p.image = image;
    p.shm = true;
    return true;
}

XImage* makePlainHeader(const FramePresenter& p, int width, int height)
{
    return XCreateImage(p.display, p.visual, static_cast<unsigned>(p.depth), ZPixmap, 0, nullptr,
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
}

bool makeImage(FramePresenter& p)
{
    p.shm = false;
    p.image = nullptr;
    if (p.width <= 0 || p.height <= 0)
        return true;
    if (makeSharedImage(p))
        return true;
    XImage* image = makePlainHeader(p, p.width, p.height);
    if (!image)
        return false;
    try {
        p.plainPixels.assign(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(p.height), 0);
    } catch (const std::bad_alloc&) {
        destroyImageHeader(image);
        p.plainPixels = {};
        return false;
    }
    image->data = reinterpret_cast<char*>(p.plainPixels.data());
    // The pixels are in this machine's order; Xlib swaps them for a server
    // that differs.
    image->byte_order = nativeByteOrder;
    p.image = image;
    return true;
}

void dropImage(FramePresenter& p)
{
    if (!p.image)
        return;
    if (p.shm) {
        // The server may still be reading a put from the segment.
        XShmDetach(p.display, &p.segment);
        XSync(p.display, False);
        shmdt(p.segment.shmaddr);
        p.segment = XShmSegmentInfo{};
    }
    destroyImageHeader(p.image);
    p.image = nullptr;
    p.plainPixels = {};
    p.shm = false;
}

DamageRect clipped(DamageRect rect, int width, int height)
{
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, width);
    rect.bottom = std::min(rect.bottom, height);
    return rect;
}

void convertRect(FramePresenter& p, const SoftwareSurface& surface, const DamageRect& rect)
{
    const std::uint32_t* source = surface.pixels();
    const std::size_t sourceWidth = static_cast<std::size_t>(surface.width());
    const std::size_t bytesPerPixel = static_cast<std::size_t>(p.image->bits_per_pixel / 8);
    const std::size_t stride = static_cast<std::size_t>(p.image->bytes_per_line);
    auto* target = reinterpret_cast<unsigned char*>(p.image->data);
    for (int y = rect.top; y < rect.bottom; ++y)
        convertRow(p.format, source + static_cast<std::size_t>(y) * sourceWidth + static_cast<std::size_t>(rect.left),
                   rect.right - rect.left,
                   target + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(rect.left) * bytesPerPixel);
}
} // namespace

DamageRect unionOf(const DamageRect& a, const DamageRect& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return DamageRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom)};
}

bool openPresenter(FramePresenter& p, Display* display, Window window, Visual* visual, int depth,
                   const PixelFormat& format, bool shmAllowed, int width, int height)
{
    p.display = display;
    p.connection = XGetXCBConnection(display);
    p.window = window;
    p.visual = visual;
    p.depth = depth;
    p.format = format;
    p.shmAllowed = shmAllowed;
    XGCValues values{};
    values.foreground = format.pixelOf(0);
    values.graphics_exposures = False;
    p.gc = XCreateGC(display, window, GCForeground | GCGraphicsExposures, &values);
    // The GC's values go to the server now: the requests through XCB use its id alone.
    XFlushGC(display, p.gc);
    p.width = width;
    p.height = height;
    return makeImage(p);
}

bool resizePresenter(FramePresenter& p, int width, int height)
{
    dropImage(p);
    p.width = width;
    p.height = height;
    if (makeImage(p))
        return true;
    p.width = p.height = 0;
    return false;
}

std::size_t plainImageBytes(const FramePresenter& p, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    XImage* header = makePlainHeader(p, width, height);
    if (!header)
        return 0;
    const std::size_t bytes = static_cast<std::size_t>(header->bytes_per_line) * static_cast<std::size_t>(height);
    destroyImageHeader(header);
    return bytes;
}

void fillOnServer(FramePresenter& p, const DamageRect& rect)
{
    if (rect.empty())
        return;
    const xcb_rectangle_t area{static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top),
                               static_cast<std::uint16_t>(rect.right - rect.left),
                               static_cast<std::uint16_t>(rect.bottom - rect.top)};
    xcb_poly_fill_rectangle(p.connection, static_cast<xcb_drawable_t>(p.window),
                            static_cast<xcb_gcontext_t>(XGContextFromGC(p.gc)), 1, &area);
    if (p.onRequest)
        p.onRequest("fill", rect);
}

void putDamage(FramePresenter& p, const SoftwareSurface& surface, const std::vector<DamageRect>& damage)
{
    if (!p.image || !surface.pixels())
        return;
    const int width = std::min(p.width, surface.width());
    const int height = std::min(p.height, surface.height());
    for (const DamageRect& damaged : damage) {
        const DamageRect rect = clipped(damaged, width, height);
        if (rect.empty())
            continue;
        convertRect(p, surface, rect);
        const unsigned w = static_cast<unsigned>(rect.right - rect.left);
        const unsigned h = static_cast<unsigned>(rect.bottom - rect.top);
        if (p.shm)
            xcb_shm_put_image(p.connection, static_cast<xcb_drawable_t>(p.window),
                              static_cast<xcb_gcontext_t>(XGContextFromGC(p.gc)),
                              static_cast<std::uint16_t>(p.image->width), static_cast<std::uint16_t>(p.image->height),
                              static_cast<std::uint16_t>(rect.left), static_cast<std::uint16_t>(rect.top),
                              static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                              static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top),
                              static_cast<std::uint8_t>(p.depth), XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                              static_cast<xcb_shm_seg_t>(p.segment.shmseg), 0);
        else
            XPutImage(p.display, p.window, p.gc, p.image, rect.left, rect.top, rect.left, rect.top, w, h);
        if (p.onRequest)
            p.onRequest("put", rect);
    }
}

void flushPresenter(FramePresenter& p, bool xlibToo)
{
    if (xlibToo || !p.shm) {
        XFlush(p.display);
        return;
    }
    xcb_flush(p.connection);
    // A flush that finds the socket readable reads it into XCB's buffer,
    // where neither Xlib's queue nor a poll of the socket would see the
    // events: Xlib takes them now (reading the socket once more, which then
    // has nothing).
    XEventsQueued(p.display, QueuedAfterReading);
}

void settlePresenter(FramePresenter& p) { XSync(p.display, False); }

void closePresenter(FramePresenter& p)
{
    dropImage(p);
    if (p.gc)
        XFreeGC(p.display, p.gc);
    p.gc = nullptr;
}

} // namespace lumetra
