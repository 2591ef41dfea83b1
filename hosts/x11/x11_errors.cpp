#include "hosts/x11/x11_errors.h"

#include <cstdio>

namespace lumetra {
namespace {
struct ErrorRecord {
    bool trapping = false;
    int trappedCode = 0;
    Window watched = 0;
    bool watchedGone = false;
    unsigned long reported = 0;
};
ErrorRecord errorRecord;

int recordError(Display* display, XErrorEvent* event)
{
    if (errorRecord.trapping) {
        if (errorRecord.trappedCode == 0)
            errorRecord.trappedCode = event->error_code;
        return 0;
    }
    const bool aboutWindow = event->error_code == BadWindow || event->error_code == BadDrawable;
    if (aboutWindow && errorRecord.watched != 0 && event->resourceid == errorRecord.watched) {
        errorRecord.watchedGone = true;
        return 0;
    }
    // Anything else is unexpected but not fatal: say it a few times, then keep quiet.
    if (errorRecord.reported < 10) {
        char text[256] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        std::fprintf(stderr, "lumetra: X error: %s (request %d.%d, resource 0x%lx)\n", text,
                     event->request_code, event->minor_code, event->resourceid);
        ++errorRecord.reported;
    }
    return 0;
}

int lostConnection(Display* display)
{
    // Xlib ends the process when this returns; the message says why.
    std::fprintf(stderr, "lumetra: lost the connection to the X display %s\n", DisplayString(display));
    return 0;
}
} // namespace

void installX11ErrorHandlers()
{
    XSetErrorHandler(recordError);
    XSetIOErrorHandler(lostConnection);
}

void beginErrorTrap(Display* display)
{
    XSync(display, False);
    errorRecord.trapping = true;
    errorRecord.trappedCode = 0;
}

int endErrorTrap(Display* display)
{
    XSync(display, False);
    errorRecord.trapping = false;
    return errorRecord.trappedCode;
}

void watchWindow(Window window)
{
    errorRecord.watched = window;
    errorRecord.watchedGone = false;
}

bool watchedWindowGone() { return errorRecord.watchedGone; }

} // namespace lumetra
