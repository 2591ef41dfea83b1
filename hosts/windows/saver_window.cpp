// The saver window: its class, the full-screen and preview windows, the library's
// window procedure around ScreenSaverProc, and the message loop.
#include "hosts/windows/saver_library.h"

namespace lumetra {

namespace {

constexpr char saverClassName[] = "LumetraSaverWindow";
constexpr int saverIconId = 100;
// How often the message loop looks whether the preview's parent is still there
// when nothing else wakes it.
constexpr DWORD parentPollMs = 250;
// Where the window keeps its library record: its first extra window word.
constexpr int libraryWindowWord = 0;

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
    if (message == WM_NCCREATE) {
        // The record that runSaver made for this window comes with its creation.
        auto* library = static_cast<SaverLibraryState*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, libraryWindowWord, reinterpret_cast<LONG_PTR>(library));
    }
    auto* library = reinterpret_cast<SaverLibraryState*>(GetWindowLongPtrA(window, libraryWindowWord));
    if (!library) return ScreenSaverProc(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        library->window = window;
        library->closeAccepted = false;
        library->closePosted = false;
        if (library->mode == SaverMode::FullScreen) {
            POINT cursor;
            if (GetCursorPos(&cursor)) library->cursor.movedBeyondJitter(cursor.x, cursor.y);
        }
        return ScreenSaverProc(window, message, wParam, lParam);
    case WM_DESTROY:
        PostQuitMessage(0);
        return ScreenSaverProc(window, message, wParam, lParam);
    case WM_TIMER:
        if (library->closeAccepted) return 0;
        closeIfPointerMoved(window);
        return ScreenSaverProc(window, message, wParam, lParam);
    case WM_CLOSE:
        removePendingTimers(window);
        return ScreenSaverProc(window, message, wParam, lParam);
    case WM_NCDESTROY: {
        library->window = nullptr;
        const LRESULT result = ScreenSaverProc(window, message, wParam, lParam);
        SetWindowLongPtrA(window, libraryWindowWord, 0);
        return result;
    }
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
    saverClass.cbWndExtra = sizeof(LONG_PTR); // the library's record
    saverClass.hInstance = instance;
    saverClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(saverIconId));
    saverClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // No background brush: the procedure clears on WM_ERASEBKGND.
    saverClass.hbrBackground = nullptr;
    saverClass.lpszClassName = saverClassName;
    // A second saver in the same process finds the class there already.
    return RegisterClassA(&saverClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND createFullScreenWindow(HINSTANCE instance, SaverLibraryState& library)
{
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, saverClassName, "Lumetra", WS_POPUP | WS_VISIBLE, left,
                                  top, width, height, nullptr, nullptr, instance, &library);
    if (window) {
        SetForegroundWindow(window);
        SetFocus(window);
        ShowCursor(FALSE);
    }
    return window;
}

HWND createPreviewWindow(HINSTANCE instance, HWND parent, SaverLibraryState& library)
{
    RECT area;
    if (!GetClientRect(parent, &area)) return nullptr;
    return CreateWindowExA(0, saverClassName, "Lumetra Preview", WS_CHILD | WS_VISIBLE, 0, 0,
                           area.right - area.left, area.bottom - area.top, parent, nullptr, instance,
                           &library);
}

// Runs until WM_QUIT. Besides the messages, it watches the preview's parent: the
// parent may belong to another process that goes away without destroying us.
int runMessageLoop(const SaverLibraryState& library)
{
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // A parent that goes with its process can take the preview window
        // down with it, from outside, with no WM_DESTROY here to end the loop.
        if (!library.window || !IsWindow(library.window)) return 0;
        if (!previewParentAlive(library)) DestroyWindow(library.window);
        // The parent's process, when there is one to wait on, wakes the loop
        // as it ends.
        HANDLE parentProcess = library.parentProcess;
        MsgWaitForMultipleObjects(parentProcess ? 1 : 0, parentProcess ? &parentProcess : nullptr, FALSE,
                                  parentPollMs, QS_ALLINPUT);
    }
}

} // namespace

SaverLibraryState* saverLibraryOf(HWND window)
{
    char className[sizeof saverClassName + 1] = {};
    if (!window || !GetClassNameA(window, className, sizeof className) ||
        lstrcmpA(className, saverClassName) != 0)
        return nullptr;
    return reinterpret_cast<SaverLibraryState*>(GetWindowLongPtrA(window, libraryWindowWord));
}

bool previewParentAlive(const SaverLibraryState& library)
{
    if (library.mode != SaverMode::Preview)
        return true;
    if (!IsWindow(library.previewParent))
        return false;
    return !library.parentProcess || WaitForSingleObject(library.parentProcess, 0) == WAIT_TIMEOUT;
}

bool previewParentAlive(HWND window)
{
    const SaverLibraryState* library = saverLibraryOf(window);
    return !library || previewParentAlive(*library);
}

int runSaver(HINSTANCE instance, SaverMode mode, HWND parent)
{
    SaverLibraryState library;
    library.instance = instance;
    library.mode = mode;
    library.previewParent = parent;
    if (mode == SaverMode::Preview) {
        // The desktop is no preview area: a child of it would be a full-screen
        // saver that nothing closes.
        if (!IsWindow(parent) || parent == GetDesktopWindow()) return 2;
        DWORD parentProcessId = 0;
        GetWindowThreadProcessId(parent, &parentProcessId);
        if (parentProcessId != 0 && parentProcessId != GetCurrentProcessId()) {
            library.parentProcess = OpenProcess(SYNCHRONIZE, FALSE, parentProcessId);
            // A process that has already ended is no parent, whatever windows
            // it left; one that merely may not be waited on (another user's,
            // say) is watched through its window alone.
            if (!library.parentProcess && GetLastError() == ERROR_INVALID_PARAMETER) return 2;
        }
    }
    int status = 3;
    if (registerSaverClass(instance)) {
        HWND window = mode == SaverMode::FullScreen ? createFullScreenWindow(instance, library)
                                                    : createPreviewWindow(instance, parent, library);
        if (window) status = runMessageLoop(library);
    }
    if (library.parentProcess) CloseHandle(library.parentProcess);
    return status;
}

} // namespace lumetra
