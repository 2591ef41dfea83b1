#include "portable/x11/frame_presenter.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "portable/x11/x11_errors.h"
#include "portable/x11/x11_visual.h"

namespace lumetra {
namespace {
constexpr std::size_t maxWaitingRects = 512;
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
    p.completionEventType = XShmGetEventBase(p.display) + ShmCompletion;
    return true;
}

void makeImage(FramePresenter& p)
{
    p.shm = false;
    p.image = nullptr;
    if (p.width <= 0 || p.height <= 0)
        return;
    if (makeSharedImage(p))
        return;
    p.plainPixels.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), 0);
    p.image = XCreateImage(p.display, p.visual, static_cast<unsigned>(p.depth), ZPixmap, 0,
                           reinterpret_cast<char*>(p.plainPixels.data()), static_cast<unsigned>(p.width),
                           static_cast<unsigned>(p.height), 32, p.width * 4);
    // The words are in this machine's order; Xlib swaps them for a server
    // that differs.
    if (p.image)
        p.image->byte_order = nativeByteOrder;
}

void dropImage(FramePresenter& p)
{
    if (!p.image)
        return;
    if (p.shm) {
        XShmDetach(p.display, &p.segment);
        XSync(p.display, False);
        shmdt(p.segment.shmaddr);
        p.segment = XShmSegmentInfo{};
    }
    destroyImageHeader(p.image);
    p.image = nullptr;
    p.plainPixels.clear();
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

void copyRect(FramePresenter& p, const SoftwareSurface& surface, const DamageRect& rect)
{
    const std::uint32_t* source = surface.pixels();
    const int sourceWidth = surface.width();
    const int count = rect.right - rect.left;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const std::uint32_t* from = source + static_cast<std::size_t>(y) * sourceWidth + rect.left;
        auto* to = reinterpret_cast<std::uint32_t*>(p.image->data + static_cast<std::size_t>(y) * p.image->bytes_per_line) +
                   rect.left;
        if (p.opaqueBits == 0) {
            std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof *to);
        } else {
            for (int x = 0; x < count; ++x)
                to[x] = from[x] | p.opaqueBits;
        }
    }
}

void putWaiting(FramePresenter& p, const SoftwareSurface& surface)
{
    p.putting.clear();
    p.putting.swap(p.waiting);
    if (!p.image || !surface.pixels())
        return;
    const int width = std::min(p.width, surface.width());
    const int height = std::min(p.height, surface.height());
    std::size_t last = p.putting.size();
    for (std::size_t i = 0; i < p.putting.size(); ++i) {
        p.putting[i] = clipped(p.putting[i], width, height);
        if (!p.putting[i].empty())
            last = i;
    }
    for (std::size_t i = 0; i < p.putting.size(); ++i) {
        const DamageRect& rect = p.putting[i];
        if (rect.empty())
            continue;
        copyRect(p, surface, rect);
        const unsigned w = static_cast<unsigned>(rect.right - rect.left);
        const unsigned h = static_cast<unsigned>(rect.bottom - rect.top);
        if (p.shm) {
            // The server does the requests in order: the completion of the
            // last one says that it has read the image for all of them.
            XShmPutImage(p.display, p.window, p.gc, p.image, rect.left, rect.top, rect.left, rect.top, w, h,
                         i == last ? True : False);
        } else {
            XPutImage(p.display, p.window, p.gc, p.image, rect.left, rect.top, rect.left, rect.top, w, h);
        }
        if (p.onPut)
            p.onPut(rect);
    }
    if (p.shm && last < p.putting.size())
        ++p.putsInFlight;
}

bool isOurCompletion(const FramePresenter& p, const XEvent& event)
{
    return p.shm && event.type == p.completionEventType &&
           reinterpret_cast<const XShmCompletionEvent&>(event).shmseg == p.segment.shmseg;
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

void openPresenter(FramePresenter& p, Display* display, Window window, Visual* visual, int depth,
                   bool shmAllowed, int width, int height)
{
    p.display = display;
    p.window = window;
    p.visual = visual;
    p.depth = depth;
    p.shmAllowed = shmAllowed;
    p.opaqueBits = opaqueBitsFor(depth);
    p.gc = XCreateGC(display, window, 0, nullptr);
    p.width = width;
    p.height = height;
    makeImage(p);
}

void resizePresenter(FramePresenter& p, const SoftwareSurface& surface)
{
    drainPresenter(p, surface);
    dropImage(p);
    p.width = surface.width();
    p.height = surface.height();
    makeImage(p);
}

void presentDamage(FramePresenter& p, const SoftwareSurface& surface, const std::vector<DamageRect>& damage)
{
    p.waiting.insert(p.waiting.end(), damage.begin(), damage.end());
    // Damage gathered over many ticks goes out as one rectangle rather than
    // as a growing list of overlapping ones.
    if (p.waiting.size() > maxWaitingRects) {
        DamageRect all;
        for (const DamageRect& rect : p.waiting)
            all = unionOf(all, rect);
        p.waiting.assign(1, all);
    }
    if (p.putsInFlight == 0)
        putWaiting(p, surface);
}

bool handlePresenterEvent(FramePresenter& p, const XEvent& event, const SoftwareSurface& surface)
{
    if (p.shm && event.type == p.completionEventType) {
        if (isOurCompletion(p, event) && p.putsInFlight > 0 && --p.putsInFlight == 0)
            putWaiting(p, surface);
        return true;
    }
    return false;
}

void drainPresenter(FramePresenter& p, const SoftwareSurface& surface)
{
    // After a sync the server has done every request sent before it, and the
    // completions of those puts are in the queue; one that is not there never
    // comes (its put failed), so nothing is in flight any more.
    auto settle = [&p] {
        XSync(p.display, False);
        XEvent event;
        while (p.shm && XCheckTypedEvent(p.display, p.completionEventType, &event)) {
        }
        p.putsInFlight = 0;
    };
    settle();
    putWaiting(p, surface);
    settle();
}

void closePresenter(FramePresenter& p)
{
    dropImage(p);
    if (p.gc)
        XFreeGC(p.display, p.gc);
    p.gc = nullptr;
}

} // namespace lumetra
