// The saver window's procedure: turns the window's messages into the cycle
// driver's calls, over a GDI surface and the window's host. The background brush
// is the one platform object that lives from creation to destruction.
#include <ctime>

#include "engine/cycle_driver.h"
#include "windows/registry_key.h"
#include "settings/store/settings_store.h"
#include "windows/gdi_surface.h"
#include "windows/saver_library.h"
#include "windows/window_host.h"

namespace lumetra {
namespace {
HBRUSH backgroundBrush = nullptr;
} // namespace

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowHost host(window);
    switch (message) {
    case WM_CREATE: {
        RegistryKey key;
        loadSettings(key);
        // The brush is made before the engine's start-up, which builds the tables
        // and starts the timer in one call: it must exist before the first tick.
        backgroundBrush = CreateSolidBrush(RGB(0, 0, 0));
        onCreate(host, static_cast<std::uint32_t>(std::time(nullptr)));
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
    case WM_SIZE:
        onSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        GdiSurface surface(reinterpret_cast<HDC>(wParam), backgroundBrush);
        onEraseBackground(surface, client.right, client.bottom);
        return 0;
    }
    case WM_TIMER: {
        HDC dc = GetDC(window);
        {
            GdiSurface surface(dc, backgroundBrush);
            onTimer(host, surface);
        }
        ReleaseDC(window, dc);
        return 0;
    }
    case WM_CLOSE:
        onClose(host);
        return DefScreenSaverProc(window, message, wParam, lParam);
    case WM_DESTROY:
        DeleteObject(backgroundBrush);
        backgroundBrush = nullptr;
        return DefScreenSaverProc(window, message, wParam, lParam);
    default:
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
}

} // namespace lumetra
