#pragma once
// Our screen-saver library: the process entry, the saver window and its message
// loop, ending the full-screen saver on input. Debian's MinGW-w64 ships the
// platform's library as an empty stub, so the saver carries its own, written
// against the interface that the saver's window procedure expects of it.
#include <windows.h>

#include "hosts/common/dismissal.h"

namespace lumetra {

// The program's window procedure for the saver window (screen_saver_proc.cpp).
LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The library's default handling of the saver window's messages: in full screen,
// input closes the saver; a close is accepted and destroys the window.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// How the running saver window was started.
enum class SaverMode {
    FullScreen,
    Preview,
};

// The library's record of one saver window, made by runSaver and kept with
// the window (its first extra window word) for as long as the window lives.
struct SaverLibraryState {
    HINSTANCE instance = nullptr;
    SaverMode mode = SaverMode::FullScreen;
    HWND window = nullptr;
    HWND previewParent = nullptr;
    // The process that owns the preview's parent, when it is another one: a
    // process that dies without destroying its windows leaves them standing
    // (under Wine IsWindow stays true), so the preview also ends with it.
    HANDLE parentProcess = nullptr;
    // Where the pointer stood when the full-screen saver started; moves within a
    // few pixels of it are jitter, not a user.
    PointerWatch cursor;
    bool closePosted = false;
    // Set once a close has been accepted: from then on the library answers
    // WM_TIMER itself.
    bool closeAccepted = false;
};

// The library's record of the saver window; null for any other window, and
// before the window's WM_NCCREATE.
SaverLibraryState* saverLibraryOf(HWND window);

// True when a queued message would make DefScreenSaverProc close this
// full-screen saver window: a key, a mouse button or wheel, a mouse move
// beyond the jitter, or a close already posted. Looks without removing anything.
bool closingInputQueued(HWND window);

// Closes the full-screen saver window when the pointer stands beyond the
// jitter, wherever it is. A window manager may keep the window off a monitor
// (one that puts a full-screen window on one monitor only), and a pointer
// moved over that monitor sends the window no WM_MOUSEMOVE; the ticks look.
void closeIfPointerMoved(HWND window);

// True while the preview's parent window exists (always true in full screen).
bool previewParentAlive(const SaverLibraryState& library);
bool previewParentAlive(HWND window);

// Runs the full-screen saver or the preview inside parent; returns the exit code.
int runSaver(HINSTANCE instance, SaverMode mode, HWND parent);

} // namespace lumetra
