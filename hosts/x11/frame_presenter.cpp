#include "hosts/x11/frame_presenter.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/shm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <new>

#include "hosts/x11/x11_errors.h"

namespace lumetra {
namespace {
constexpr int nativeByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

void destroyImageHeader(XImage* image)
{
    // The pixels belong to the presenter, not to the image.
    image->data = nullptr;
    XDestroyImage(image);
}

// Whether the surface's words can be the image's pixels as they stand.
bool inSurfaceLayout(const FramePresenter& p, const XImage& image)
{
    return p.format.surfaceWords && p.format.opaqueBits == 0 && image.bits_per_pixel == 32 &&
           image.bytes_per_line == 4 * image.width && image.byte_order == nativeByteOrder &&
           image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

bool makeSharedImage(const FramePresenter& p, int width, int height, WindowImage& made)
{
    if (!p.shmAllowed || !XShmQueryExtension(p.display) || p.writer->shmOpcode == 0 ||
        ImageByteOrder(p.display) != nativeByteOrder)
        return false;
    // The image keeps a pointer to the segment record, which stays where it is
    // however the image record moves.
    auto segment = std::make_unique<XShmSegmentInfo>();
    XImage* image = XShmCreateImage(p.display, p.visual, static_cast<unsigned>(p.depth), ZPixmap, nullptr,
                                    segment.get(), static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image)
        return false;
    segment->shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height,
                            IPC_CREAT | 0600);
    if (segment->shmid < 0) {
        destroyImageHeader(image);
        return false;
    }
    segment->shmaddr = static_cast<char*>(shmat(segment->shmid, nullptr, 0));
    if (segment->shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment->shmid, IPC_RMID, nullptr);
        destroyImageHeader(image);
        return false;
    }
    image->data = segment->shmaddr;
    segment->readOnly = False;
    // A server on another machine refuses the attach; that error is ours to catch.
    beginErrorTrap(p.display);
    const Bool attached = XShmAttach(p.display, segment.get());
    const bool refused = endErrorTrap(p.display) != 0 || !attached;
    // Marked for removal now: the segment goes when both sides have detached,
    // however the process ends.
    shmctl(segment->shmid, IPC_RMID, nullptr);
    if (refused) {
        shmdt(segment->shmaddr);
        destroyImageHeader(image);
        return false;
    }
    made.image = image;
    made.shm = true;
    made.direct = inSurfaceLayout(p, *image);
    made.segment = std::move(segment);
    return true;
}

XImage* makePlainHeader(const FramePresenter& p, int width, int height)
{
    return XCreateImage(p.display, p.visual, static_cast<unsigned>(p.depth), ZPixmap, 0, nullptr,
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
}

bool makePlainImage(const FramePresenter& p, int width, int height, WindowImage& made)
{
    XImage* image = makePlainHeader(p, width, height);
    if (!image)
        return false;
    try {
        made.plainPixels.assign(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        destroyImageHeader(image);
        made.plainPixels = {};
        return false;
    }
    image->data = reinterpret_cast<char*>(made.plainPixels.data());
    // The pixels are in this machine's order; Xlib swaps them for a server
    // that differs.
    image->byte_order = nativeByteOrder;
    made.image = image;
    return true;
}

// An image of width x height, in shared memory when the server takes it;
// none for an empty size. False when its memory cannot be had.
bool makeImage(const FramePresenter& p, int width, int height, WindowImage& made)
{
    made = WindowImage{};
    if (width <= 0 || height <= 0)
        return true;
    return makeSharedImage(p, width, height, made) || makePlainImage(p, width, height, made);
}

void dropImage(const FramePresenter& p, WindowImage& image)
{
    if (!image.image)
        return;
    if (image.shm) {
        // The server may still be reading a put from the segment.
        XShmDetach(p.display, image.segment.get());
        XSync(p.display, False);
        shmdt(image.segment->shmaddr);
    }
    destroyImageHeader(image.image);
    image = WindowImage{};
}

std::uint32_t* imageWords(const WindowImage& image)
{
    return image.image ? reinterpret_cast<std::uint32_t*>(image.image->data) : nullptr;
}

// Whether the surface draws into this image now.
bool surfaceIsImage(const WindowImage& image, const SoftwareSurface& surface)
{
    return image.direct && surface.pixels() != nullptr && surface.pixels() == imageWords(image);
}

DamageRect clipped(DamageRect rect, int width, int height)
{
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, width);
    rect.bottom = std::min(rect.bottom, height);
    return rect;
}

void convertRect(const WindowImage& image, const PixelFormat& format, const SoftwareSurface& surface,
                 const DamageRect& rect)
{
    const std::uint32_t* source = surface.pixels();
    const std::size_t sourceWidth = static_cast<std::size_t>(surface.width());
    const std::size_t bytesPerPixel = static_cast<std::size_t>(image.image->bits_per_pixel / 8);
    const std::size_t stride = static_cast<std::size_t>(image.image->bytes_per_line);
    auto* target = reinterpret_cast<unsigned char*>(image.image->data);
    for (int y = rect.top; y < rect.bottom; ++y)
        convertRow(format, source + static_cast<std::size_t>(y) * sourceWidth + static_cast<std::size_t>(rect.left),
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
                   const PixelFormat& format, bool shmAllowed, SoftwareSurface& surface, int width, int height)
{
    p.display = display;
    p.connection = XGetXCBConnection(display);
    p.window = window;
    p.visual = visual;
    p.depth = depth;
    p.format = format;
    p.shmAllowed = shmAllowed;
    p.writer = std::make_unique<RequestWriter>();
    openRequestWriter(*p.writer, p.connection, shmAllowed);
    XGCValues values{};
    values.foreground = format.pixelOf(0);
    values.graphics_exposures = False;
    p.gc = XCreateGC(display, window, GCForeground | GCGraphicsExposures, &values);
    p.putGc = XCreateGC(display, window, GCGraphicsExposures, &values);
    // The GCs' values go to the server now: the requests through XCB use their ids alone.
    XFlushGC(display, p.gc);
    XFlushGC(display, p.putGc);
    return resizePresenter(p, surface, width, height);
}

bool resizePresenter(FramePresenter& p, SoftwareSurface& surface, int width, int height)
{
    width = clampFramebufferSide(width);
    height = clampFramebufferSide(height);
    WindowImage next;
    try {
        if (!makeImage(p, width, height, next))
            return false;
        // The surface leaves the old image (or its own pixels) for the new
        // one, or for pixels of its own: either way what it keeps is copied
        // from where it draws now, which is still there.
        if (next.direct)
            surface.drawInto(imageWords(next), width, height);
        else
            surface.resize(width, height);
    } catch (const std::bad_alloc&) {
        dropImage(p, next);
        return false;
    }
    dropImage(p, p.current);
    p.current = std::move(next);
    p.width = width;
    p.height = height;
    return true;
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

bool drawsIntoImage(const FramePresenter& p) { return p.current.direct; }

void fillOnServer(FramePresenter& p, const DamageRect& rect)
{
    if (rect.empty())
        return;
    const xcb_rectangle_t area{static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top),
                               static_cast<std::uint16_t>(rect.right - rect.left),
                               static_cast<std::uint16_t>(rect.bottom - rect.top)};
    addFillRectangle(*p.writer, static_cast<xcb_drawable_t>(p.window),
                     static_cast<xcb_gcontext_t>(XGContextFromGC(p.gc)), area);
    if (p.observer)
        p.observer->presented("fill", rect);
}

void putDamage(FramePresenter& p, const SoftwareSurface& surface, const std::vector<DamageRect>& damage)
{
    const WindowImage& image = p.current;
    if (!image.image || !surface.pixels())
        return;
    const bool copy = !surfaceIsImage(image, surface);
    const int width = std::min(p.width, surface.width());
    const int height = std::min(p.height, surface.height());
    p.clip.clear();
    for (const DamageRect& damaged : damage) {
        const DamageRect rect = clipped(damaged, width, height);
        if (rect.empty())
            continue;
        if (copy)
            convertRect(image, p.format, surface, rect);
        const unsigned w = static_cast<unsigned>(rect.right - rect.left);
        const unsigned h = static_cast<unsigned>(rect.bottom - rect.top);
        if (image.shm) {
            p.clip.push_back(xcb_rectangle_t{static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top),
                                             static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)});
        } else {
            XPutImage(p.display, p.window, p.gc, image.image, rect.left, rect.top, rect.left, rect.top, w, h);
        }
        if (p.observer)
            p.observer->presented("put", rect);
    }
    if (!image.shm)
        return;
    const std::size_t clipsPerPut = clipRectanglesPerRequest(*p.writer);
    const auto gc = static_cast<xcb_gcontext_t>(XGContextFromGC(p.putGc));
    for (std::size_t first = 0; first < p.clip.size(); first += clipsPerPut) {
        const std::size_t count = std::min(clipsPerPut, p.clip.size() - first);
        const xcb_rectangle_t* rects = p.clip.data() + first;
        int left = rects[0].x, top = rects[0].y, right = left + rects[0].width, bottom = top + rects[0].height;
        for (std::size_t i = 1; i < count; ++i) {
            left = std::min<int>(left, rects[i].x);
            top = std::min<int>(top, rects[i].y);
            right = std::max(right, rects[i].x + rects[i].width);
            bottom = std::max(bottom, rects[i].y + rects[i].height);
        }
        addClipRectangles(*p.writer, XCB_CLIP_ORDERING_UNSORTED, gc, rects, count);
        xcb_shm_put_image_request_t put{};
        put.drawable = static_cast<xcb_drawable_t>(p.window);
        put.gc = gc;
        put.total_width = static_cast<std::uint16_t>(image.image->width);
        put.total_height = static_cast<std::uint16_t>(image.image->height);
        put.src_x = static_cast<std::uint16_t>(left);
        put.src_y = static_cast<std::uint16_t>(top);
        put.src_width = static_cast<std::uint16_t>(right - left);
        put.src_height = static_cast<std::uint16_t>(bottom - top);
        put.dst_x = static_cast<std::int16_t>(left);
        put.dst_y = static_cast<std::int16_t>(top);
        put.depth = static_cast<std::uint8_t>(p.depth);
        put.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
        put.send_event = 0;
        put.shmseg = static_cast<xcb_shm_seg_t>(image.segment->shmseg);
        put.offset = 0;
        addShmPut(*p.writer, put);
    }
}

void flushPresenter(FramePresenter& p, bool xlibToo)
{
    if (xlibToo || !p.current.shm) {
        // Xlib takes the socket back (the writer's requests go first), sends
        // its own and reads what came meanwhile. Through shared memory the
        // writer has it back at once, for the next tick's puts; the plain
        // puts are Xlib's, which would only have to take it again.
        XFlush(p.display);
        if (p.current.shm)
            takeSocketAfterXlibRead(*p.writer);
        return;
    }
    // What libxcb read on another writer's behalf waits in its buffer, where
    // neither Xlib's queue nor a poll of the socket would see it: Xlib takes
    // it now. A failed connection is reported by the same read.
    if (writeRequests(*p.writer))
        XEventsQueued(p.display, QueuedAfterReading);
}

void settlePresenter(FramePresenter& p) { XSync(p.display, False); }

namespace {
// The surface out of the image and the image gone, with no request of the
// server's: a shared segment is detached here while the server still holds
// it, without asking it to let go. It does once it sees this client gone, and
// the segment (marked for removal when attached) goes then, its pages freed by
// the server. Asked first and waited for, as a resize does, the server would
// let go first and this detach, the last, would free the frame's pages on the
// way out: 2.4 ms of the exit at full HD. Only this process's view goes, so a
// put the server has still to read reads the same pixels.
void releaseImage(FramePresenter& p, SoftwareSurface& surface)
{
    // Xlib takes the socket back, and the writer's last requests go, before
    // the writer does.
    if (p.writer && p.writer->owned)
        XFlush(p.display);
    // The surface must not outlive the memory it draws into; at no size it
    // needs no memory of its own either.
    if (surfaceIsImage(p.current, surface))
        surface.resize(0, 0);
    if (p.current.shm) {
        shmdt(p.current.segment->shmaddr);
        destroyImageHeader(p.current.image);
        p.current = WindowImage{};
    } else {
        dropImage(p, p.current);
    }
}
} // namespace

void closePresenter(FramePresenter& p, SoftwareSurface& surface)
{
    releaseImage(p, surface);
    if (p.gc)
        XFreeGC(p.display, p.gc);
    if (p.putGc)
        XFreeGC(p.display, p.putGc);
    p.gc = nullptr;
    p.putGc = nullptr;
}

void leavePresenter(FramePresenter& p, SoftwareSurface& surface)
{
    releaseImage(p, surface);
    // The server frees them with the connection.
    p.gc = nullptr;
    p.putGc = nullptr;
}

} // namespace lumetra
