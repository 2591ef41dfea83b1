#include "screen_probe.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstring>

namespace lumetra {

bool openProbe(ScreenProbe& probe, std::string& error)
{
    probe.display = XOpenDisplay(nullptr);
    if (!probe.display) {
        error = "no X display (set DISPLAY, e.g. to an Xvfb of 1920x1080)";
        return false;
    }
    probe.root = DefaultRootWindow(probe.display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(probe.display, probe.root, &attributes);
    probe.width = attributes.width;
    probe.height = attributes.height;
    if (XShmQueryExtension(probe.display)) {
        probe.image = XShmCreateImage(probe.display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                      nullptr, &probe.segment, static_cast<unsigned>(probe.width),
                                      static_cast<unsigned>(probe.height));
        if (probe.image) {
            probe.segment.shmid =
                shmget(IPC_PRIVATE, static_cast<std::size_t>(probe.image->bytes_per_line) * probe.image->height,
                       IPC_CREAT | 0600);
            probe.segment.shmaddr = probe.segment.shmid >= 0 ? static_cast<char*>(shmat(probe.segment.shmid, nullptr, 0))
                                                             : reinterpret_cast<char*>(-1);
            if (probe.segment.shmaddr != reinterpret_cast<char*>(-1)) {
                probe.image->data = probe.segment.shmaddr;
                probe.segment.readOnly = False;
                probe.shm = XShmAttach(probe.display, &probe.segment);
                XSync(probe.display, False);
            }
            if (probe.segment.shmid >= 0)
                shmctl(probe.segment.shmid, IPC_RMID, nullptr);
            if (!probe.shm) {
                if (probe.segment.shmaddr != reinterpret_cast<char*>(-1))
                    shmdt(probe.segment.shmaddr);
                probe.image->data = nullptr;
                XDestroyImage(probe.image);
                probe.image = nullptr;
            }
        }
    }
    return true;
}

void closeProbe(ScreenProbe& probe)
{
    if (!probe.display)
        return;
    if (probe.shm) {
        XShmDetach(probe.display, &probe.segment);
        XSync(probe.display, False);
        shmdt(probe.segment.shmaddr);
        probe.image->data = nullptr;
        XDestroyImage(probe.image);
    }
    XCloseDisplay(probe.display);
    probe = ScreenProbe{};
}

void clearRoot(ScreenProbe& probe)
{
    XClearWindow(probe.display, probe.root);
    XSync(probe.display, False);
}

namespace {
long litPixels(const XImage* image)
{
    long lit = 0;
    for (int y = 0; y < image->height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::size_t>(y) * image->bytes_per_line);
        for (int x = 0; x < image->width; ++x)
            lit += (row[x] & 0xFFFFFFu) != 0;
    }
    return lit;
}
} // namespace

long litPixelsOnRoot(ScreenProbe& probe)
{
    if (probe.shm) {
        XShmGetImage(probe.display, probe.root, probe.image, 0, 0, AllPlanes);
        return litPixels(probe.image);
    }
    XImage* image = XGetImage(probe.display, probe.root, 0, 0, static_cast<unsigned>(probe.width),
                              static_cast<unsigned>(probe.height), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const long lit = image->bits_per_pixel == 32 ? litPixels(image) : 0;
    XDestroyImage(image);
    return lit;
}

} // namespace lumetra
