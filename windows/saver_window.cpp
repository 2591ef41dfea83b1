// The saver window: its class, the full-screen and preview windows, the library's
// window procedure around ScreenSaverProc, and the message loop.
#include "windows/saver_library.h"

namespace lumetra {

SaverLibraryState saverLibrary;

namespace {

constexpr char saverClassName[] = "LumetraSaverWindow";
constexpr int saverIconId = 100;
// How often the message loop looks whether the preview's parent is still there
// when nothing else wakes it.
constexpr DWORD parentPollMs = 250;

void removePendingTimers(HWND window)
{
    MSG message;
    while (PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD)) {
    }
}

// The library's duties around the program's procedure: its own preparation
// before WM_CREATE, the quit before WM_DESTROY, no pending tick left when a
// close is decided, and no tick at all once a close is accepted.
LRESULT CALLBACK saverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        saverLibrary.window = window;
        saverLibrary.closeAccepted = false;
        saverLibrary.closePosted = false;
        if (saverLibrary.mode == SaverMode::FullScreen) {
            POINT cursor;
            saverLibrary.haveFirstCursor = GetCursorPos(&cursor) != 0;
            if (saverLibrary.haveFirstCursor) saverLibrary.firstCursor = cursor;
        }
        return ScreenSaverProc(window, message, wParam, lParam);
    case WM_DESTROY:
        PostQuitMessage(0);
        return ScreenSaverProc(window, message, wParam, lParam);
    case WM_TIMER:
        if (saverLibrary.closeAccepted) return 0;
        return ScreenSaverProc(window, message, wParam, lParam);
    case WM_CLOSE:
        removePendingTimers(window);
        return ScreenSaverProc(window, message, wParam, lParam);
    case WM_NCDESTROY:
        saverLibrary.window = nullptr;
        return ScreenSaverProc(window, message, wParam, lParam);
    default:
        return ScreenSaverProc(window, message, wParam, lParam);
    }
}

bool registerSaverClass(HINSTANCE instance)
{
    WNDCLASSA saverClass = {};
    // Each window owns its device context, so the current position that one tick
    // leaves is still there at the next (the connected path depends on it).
    saverClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    saverClass.lpfnWndProc = saverWindowProc;
    saverClass.hInstance = instance;
    saverClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(saverIconId));
    saverClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // No background brush: the procedure clears on WM_ERASEBKGND.
    saverClass.hbrBackground = nullptr;
    saverClass.lpszClassName = saverClassName;
    return RegisterClassA(&saverClass) != 0;
}

HWND createFullScreenWindow(HINSTANCE instance)
{
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, saverClassName, "Lumetra", WS_POPUP | WS_VISIBLE, left,
                                  top, width, height, nullptr, nullptr, instance, nullptr);
    if (window) {
        SetForegroundWindow(window);
        SetFocus(window);
        ShowCursor(FALSE);
    }
    return window;
}

HWND createPreviewWindow(HINSTANCE instance, HWND parent)
{
    RECT area;
    if (!GetClientRect(parent, &area)) return nullptr;
    return CreateWindowExA(0, saverClassName, "Lumetra Preview", WS_CHILD | WS_VISIBLE, 0, 0,
                           area.right - area.left, area.bottom - area.top, parent, nullptr, instance,
                           nullptr);
}

// Runs until WM_QUIT. Besides the messages, it watches the preview's parent: the
// parent may belong to another process that goes away without destroying us.
int runMessageLoop()
{
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (saverLibrary.window && !previewParentAlive()) DestroyWindow(saverLibrary.window);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, parentPollMs, QS_ALLINPUT);
    }
}

} // namespace

bool previewParentAlive()
{
    return saverLibrary.mode != SaverMode::Preview || IsWindow(saverLibrary.previewParent);
}

int runSaver(HINSTANCE instance, SaverMode mode, HWND parent)
{
    saverLibrary.instance = instance;
    saverLibrary.mode = mode;
    saverLibrary.previewParent = parent;
    if (mode == SaverMode::Preview && !IsWindow(parent)) return 2;
    if (!registerSaverClass(instance)) return 3;
    HWND window = mode == SaverMode::FullScreen ? createFullScreenWindow(instance)
                                                : createPreviewWindow(instance, parent);
    if (!window) return 3;
    return runMessageLoop();
}

} // namespace lumetra
