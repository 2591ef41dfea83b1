#include "hosts/windows/window_host.h"

#include "hosts/windows/gdi_surface.h"
#include "hosts/windows/saver_library.h"

namespace lumetra {
namespace {
// The longest stretch of the delay between two looks at the queue and the
// preview's parent when nothing wakes the thread.
constexpr DWORD delaySliceMs = 50;

bool waitIsOver(HWND window)
{
    return !IsWindow(window) || !previewParentAlive(window) || closingInputQueued(window);
}
} // namespace

TimerId WindowHost::startTimer(std::uint32_t periodMs)
{
    return static_cast<TimerId>(SetTimer(window, 1, periodMs, nullptr));
}

void WindowHost::stopTimer() { KillTimer(window, 1); }

bool WindowHost::sleep(std::uint32_t ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        // Any look at the queue also delivers the messages sent from other
        // threads; nothing posted is taken out of the queue here.
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (waitIsOver(window)) return false;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return true;
        const DWORD left = ms - elapsed;
        // What is queued now has been looked at; wake for what comes next. The
        // preview is not closed by input, so only sent messages wake it.
        GetQueueStatus(QS_ALLINPUT);
        const SaverLibraryState* library = saverLibraryOf(window);
        const DWORD wakeFor = library && library->mode == SaverMode::FullScreen
                                  ? QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE
                                  : QS_SENDMESSAGE;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < delaySliceMs ? left : delaySliceMs, wakeFor);
    }
}

void WindowHost::clearWindow(Surface& surface)
{
    HDC dc = static_cast<GdiSurface&>(surface).dc;
    SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
}

} // namespace lumetra
