// What ends the full-screen saver, in one place: DefScreenSaverProc acts on the
// input as it arrives, and closingInputQueued looks for the same input while the
// window thread waits through a completion delay.
#include "windows/saver_library.h"

#include <cstdlib>

// The horizontal wheel: Windows Vista and later send it, XP never does, and the
// XP headers that the build uses leave it out.
#ifndef WM_MOUSEHWHEEL
#define WM_MOUSEHWHEEL 0x020E
#endif

namespace {

bool isMessageQueued(UINT first, UINT last, MSG& message)
{
    return PeekMessageA(&message, nullptr, first, last, PM_NOREMOVE | PM_NOYIELD) != 0;
}

bool isBeyondJitter(POINT now)
{
    if (!saverLibrary.haveFirstCursor) return false;
    return std::abs(now.x - saverLibrary.firstCursor.x) > cursorJitterPixels ||
           std::abs(now.y - saverLibrary.firstCursor.y) > cursorJitterPixels;
}

// The first mouse position decides where jitter is measured from, when the
// pointer could not be read as the window was created.
bool isUserMove(POINT now)
{
    if (!saverLibrary.haveFirstCursor) {
        saverLibrary.firstCursor = now;
        saverLibrary.haveFirstCursor = true;
        return false;
    }
    return isBeyondJitter(now);
}

void postClose(HWND window)
{
    if (saverLibrary.closePosted) return;
    saverLibrary.closePosted = true;
    PostMessageA(window, WM_CLOSE, 0, 0);
}

bool isFullScreen() { return saverLibrary.mode == SaverMode::FullScreen; }

} // namespace

bool closingInputQueued()
{
    if (!isFullScreen()) return false;
    MSG message;
    if (isMessageQueued(WM_CLOSE, WM_CLOSE, message)) return true;
    if (isMessageQueued(WM_KEYDOWN, WM_KEYDOWN, message)) return true;
    if (isMessageQueued(WM_SYSKEYDOWN, WM_SYSKEYDOWN, message)) return true;
    const UINT buttons[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN,
                            WM_MOUSEWHEEL,  WM_MOUSEHWHEEL};
    for (UINT button : buttons)
        if (isMessageQueued(button, button, message)) return true;
    if (isMessageQueued(WM_MOUSEMOVE, WM_MOUSEMOVE, message) && isBeyondJitter(message.pt)) return true;
    POINT now;
    return GetCursorPos(&now) && isBeyondJitter(now);
}

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (isFullScreen()) {
            postClose(window);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (isFullScreen()) {
            POINT now = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(window, &now);
            if (isUserMove(now)) postClose(window);
            return 0;
        }
        break;
    case WM_ACTIVATEAPP:
        if (isFullScreen() && wParam == FALSE) postClose(window);
        break;
    case WM_ACTIVATE:
        if (isFullScreen() && LOWORD(wParam) == WA_INACTIVE) postClose(window);
        break;
    case WM_SETCURSOR:
        if (isFullScreen()) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        // A saver is running already: the system's request to start one is refused.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
        break;
    case WM_CLOSE:
        // The Windows NT family keeps the screen-saver password itself (the lock
        // screen), so a close is always accepted here.
        saverLibrary.closeAccepted = true;
        DestroyWindow(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
