// What ends the full-screen saver, in one place: DefScreenSaverProc acts on the
// input as it arrives, and closingInputQueued looks for the same input while the
// window thread waits through a completion delay.
#include "hosts/windows/saver_library.h"

#include <cstdlib>

// The horizontal wheel: Windows Vista and later send it, XP never does, and the
// XP headers that the build uses leave it out.
#ifndef WM_MOUSEHWHEEL
#define WM_MOUSEHWHEEL 0x020E
#endif

namespace lumetra {
namespace {

bool isMessageQueued(UINT first, UINT last, MSG& message)
{
    return PeekMessageA(&message, nullptr, first, last, PM_NOREMOVE | PM_NOYIELD) != 0;
}

bool isBeyondJitter(const SaverLibraryState& library, POINT now) { return library.cursor.beyond(now.x, now.y); }

// The first mouse position decides where jitter is measured from, when the
// pointer could not be read as the window was created.
bool isUserMove(SaverLibraryState& library, POINT now) { return library.cursor.movedBeyondJitter(now.x, now.y); }

void postClose(SaverLibraryState& library, HWND window)
{
    if (library.closePosted) return;
    library.closePosted = true;
    PostMessageA(window, WM_CLOSE, 0, 0);
}

bool isFullScreen(const SaverLibraryState* library)
{
    return library && library->mode == SaverMode::FullScreen;
}

} // namespace

bool closingInputQueued(HWND window)
{
    const SaverLibraryState* library = saverLibraryOf(window);
    if (!isFullScreen(library)) return false;
    MSG message;
    if (isMessageQueued(WM_CLOSE, WM_CLOSE, message)) return true;
    if (isMessageQueued(WM_KEYDOWN, WM_KEYDOWN, message)) return true;
    if (isMessageQueued(WM_SYSKEYDOWN, WM_SYSKEYDOWN, message)) return true;
    const UINT buttons[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN,
                            WM_MOUSEWHEEL,  WM_MOUSEHWHEEL};
    for (UINT button : buttons)
        if (isMessageQueued(button, button, message)) return true;
    if (isMessageQueued(WM_MOUSEMOVE, WM_MOUSEMOVE, message) && isBeyondJitter(*library, message.pt)) return true;
    POINT now;
    return GetCursorPos(&now) && isBeyondJitter(*library, now);
}

void closeIfPointerMoved(HWND window)
{
    SaverLibraryState* library = saverLibraryOf(window);
    POINT now;
    if (isFullScreen(library) && !library->closePosted && GetCursorPos(&now) && isUserMove(*library, now))
        postClose(*library, window);
}

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SaverLibraryState* library = saverLibraryOf(window);
    const bool fullScreen = isFullScreen(library);
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (fullScreen) {
            postClose(*library, window);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (fullScreen) {
            POINT now = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(window, &now);
            if (isUserMove(*library, now)) postClose(*library, window);
            return 0;
        }
        break;
    case WM_ACTIVATEAPP:
        if (fullScreen && wParam == FALSE) postClose(*library, window);
        break;
    case WM_ACTIVATE:
        if (fullScreen && LOWORD(wParam) == WA_INACTIVE) postClose(*library, window);
        break;
    case WM_SETCURSOR:
        if (fullScreen) {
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
        if (library) library->closeAccepted = true;
        DestroyWindow(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace lumetra
