// The saver window's procedure: turns the window's messages into the calls of
// the window's own engine, over a GDI surface and the window's host. The
// engine and the background brush, the one platform object that lives from
// creation to destruction, are kept with the window.
#include "engine/saver_engine.h"
#include "engine/time_seed.h"
#include "hosts/windows/registry_key.h"
#include "settings/store/settings_store.h"
#include "hosts/windows/gdi_surface.h"
#include "hosts/windows/heap_object.h"
#include "hosts/windows/saver_library.h"
#include "hosts/windows/window_host.h"

namespace lumetra {
namespace {
// What the program keeps with one saver window (its user data), from
// WM_CREATE to WM_DESTROY.
struct SaverWindow {
    SaverEngine engine;
    HBRUSH backgroundBrush;
};

SaverWindow* saverWindowOf(HWND window)
{
    return reinterpret_cast<SaverWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}
} // namespace

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowHost host(window);
    if (message == WM_CREATE) {
        RegistryKey key;
        auto* saver = newOnHeap<SaverWindow>(SaverWindow{SaverEngine(loadSettings(key)), nullptr});
        if (!saver)
            return -1; // no memory for the saver: the window is not made
        // The brush is made before the engine's start-up, which starts the
        // timer: it must exist before the first tick.
        saver->backgroundBrush = CreateSolidBrush(RGB(0, 0, 0));
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(saver));
        saver->engine.onCreate(host, timeSeed());
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
    SaverWindow* saver = saverWindowOf(window);
    if (!saver)
        return DefScreenSaverProc(window, message, wParam, lParam);
    switch (message) {
    // The start and size sequence of every host (startSaverWindow), as
    // Windows sends it: WM_CREATE, WM_SIZE, then WM_ERASEBKGND.
    case WM_SIZE:
        sizeSaverWindow(saver->engine, host, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        GdiSurface surface(reinterpret_cast<HDC>(wParam), saver->backgroundBrush);
        SaverEngine::onEraseBackground(surface, client.right, client.bottom);
        return 0;
    }
    case WM_TIMER: {
        HDC dc = GetDC(window);
        {
            GdiSurface surface(dc, saver->backgroundBrush);
            saver->engine.onTimer(host, surface);
        }
        ReleaseDC(window, dc);
        return 0;
    }
    case WM_CLOSE:
        saver->engine.onClose(host);
        return DefScreenSaverProc(window, message, wParam, lParam);
    case WM_DESTROY:
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DeleteObject(saver->backgroundBrush);
        deleteOnHeap(saver);
        return DefScreenSaverProc(window, message, wParam, lParam);
    default:
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
}

} // namespace lumetra
