// lumetra_put_floor RATE SIDE: the least that the X server can be asked to
// do for a tick that changes SIDE x SIDE pixels, the floor beside which the
// server's CPU time under the live saver is measured. Woken RATE times a
// second as the saver is (a ppoll that times out at the next tick of a
// monotonic clock, late ticks skipped), it puts one square of SIDE x SIDE
// pixels from a shared image (MIT-SHM) onto the root window of $DISPLAY, in
// one request, flushed. It runs until it is killed.
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}
} // namespace

int main(int argc, char** argv)
{
    const long rate = argc > 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    const long side = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    if (rate < 1 || rate > 100000 || side < 1 || side > 1024) {
        std::fprintf(stderr, "usage: lumetra_put_floor RATE SIDE (wake-ups per second, pixels)\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "lumetra_put_floor: no display with MIT-SHM\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                                    ZPixmap, nullptr, &segment, static_cast<unsigned>(side), static_cast<unsigned>(side));
    if (!image)
        return 1;
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    if (segment.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display, &segment))
        return 1;
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    std::memset(image->data, 0x40, static_cast<std::size_t>(image->bytes_per_line) * image->height);
    XGCValues values{};
    values.graphics_exposures = False;
    const GC gc = XCreateGC(display, root, GCGraphicsExposures, &values);
    XFlushGC(display, gc);
    XFlush(display);
    xcb_connection_t* connection = XGetXCBConnection(display);

    const std::int64_t period = 1000000000 / rate;
    std::int64_t next = nowNs() + period;
    for (;;) {
        const std::int64_t left = next - nowNs();
        timespec timeout{};
        if (left > 0) {
            timeout.tv_sec = static_cast<time_t>(left / 1000000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000000);
        }
        pollfd wait{ConnectionNumber(display), 0, 0};
        ppoll(&wait, 1, &timeout, nullptr);
        next += period;
        const std::int64_t now = nowNs();
        if (next <= now)
            next = now + period;
        xcb_shm_put_image(connection, static_cast<xcb_drawable_t>(root), static_cast<xcb_gcontext_t>(XGContextFromGC(gc)),
                          static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side), 0, 0,
                          static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side), 0, 0,
                          static_cast<std::uint8_t>(image->depth), XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                          static_cast<xcb_shm_seg_t>(segment.shmseg), 0);
        if (xcb_flush(connection) <= 0)
            return 1;
    }
}
