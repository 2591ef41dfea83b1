// The saver under Wine (or Windows) at its fastest: ImagesPerSec 1000 and no
// completion delay, for hundreds of cycles of every shape, rotation and zoom,
// in a preview window of this process. Its GDI objects and its memory must not
// grow.
//
//   lumetra_gdi_soak CYCLES CONNECT_DOTS(0|1)
//
// The window timer cannot tick faster than every 10 ms, so the ticks are also
// sent as WM_TIMER, the message that the timer delivers, as fast as the saver
// takes them. Wine counts no GDI objects per process (GetGuiResources answers
// 0), so this program counts them itself: its calls of CreatePen,
// CreateSolidBrush, DeleteObject, GetDC and ReleaseDC go through counting
// wrappers put into its own import table. Memory is the process's private
// commit and working set (GetProcessMemoryInfo).
//
// Prints the figures after the warm-up and at the end; exits 0 when the live
// objects are the same, the private commit grew by less than 1 MiB, and every
// object is gone once the window is.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "hosts/windows/registry_key.h"
#include "settings/record/saver_settings.h"
#include "hosts/windows/saver_library.h"

namespace lumetra {
namespace {
// ---- the counting wrappers ---------------------------------------------------

std::mutex countsLock;
std::set<HGDIOBJ> liveObjects; // made by CreatePen or CreateSolidBrush, not yet deleted
long pensMade = 0;
long deviceContextsHeld = 0; // GetDC minus ReleaseDC: 1 while a tick draws

decltype(&CreatePen) realCreatePen;
decltype(&CreateSolidBrush) realCreateSolidBrush;
decltype(&DeleteObject) realDeleteObject;
decltype(&GetDC) realGetDC;
decltype(&ReleaseDC) realReleaseDC;

HPEN WINAPI countedCreatePen(int style, int width, COLORREF colour)
{
    HPEN pen = realCreatePen(style, width, colour);
    std::lock_guard<std::mutex> hold(countsLock);
    ++pensMade;
    if (pen) liveObjects.insert(pen);
    return pen;
}

HBRUSH WINAPI countedCreateSolidBrush(COLORREF colour)
{
    HBRUSH brush = realCreateSolidBrush(colour);
    std::lock_guard<std::mutex> hold(countsLock);
    if (brush) liveObjects.insert(brush);
    return brush;
}

BOOL WINAPI countedDeleteObject(HGDIOBJ object)
{
    BOOL deleted = realDeleteObject(object);
    std::lock_guard<std::mutex> hold(countsLock);
    if (deleted) liveObjects.erase(object);
    return deleted;
}

HDC WINAPI countedGetDC(HWND window)
{
    HDC dc = realGetDC(window);
    std::lock_guard<std::mutex> hold(countsLock);
    if (dc) ++deviceContextsHeld;
    return dc;
}

int WINAPI countedReleaseDC(HWND window, HDC dc)
{
    int released = realReleaseDC(window, dc);
    std::lock_guard<std::mutex> hold(countsLock);
    if (released) --deviceContextsHeld;
    return released;
}

// Points the import of dll!function in this program at the replacement.
template <typename Function>
bool hookImport(const char* dll, const char* function, Function replacement, Function& original)
{
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name; ++entry) {
        if (_stricmp(reinterpret_cast<char*>(base + entry->Name), dll) != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), function) != 0) continue;
            DWORD protection = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
            original = reinterpret_cast<Function>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

// ---- what is measured --------------------------------------------------------

struct Figures {
    long liveObjects = 0;
    long pensMade = 0;
    DWORD systemGdiObjects = 0; // GetGuiResources: 0 where it is not counted (Wine)
    SIZE_T privateBytes = 0;
    SIZE_T workingSet = 0;
};

// Taken between two ticks: no device context is held, so no pen is in flight.
Figures measure()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(countsLock);
            if (deviceContextsHeld == 0) {
                Figures figures;
                figures.liveObjects = static_cast<long>(liveObjects.size());
                figures.pensMade = pensMade;
                figures.systemGdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
                PROCESS_MEMORY_COUNTERS memory = {};
                memory.cb = sizeof memory;
                GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
                figures.privateBytes = memory.PagefileUsage;
                figures.workingSet = memory.WorkingSetSize;
                return figures;
            }
        }
        Sleep(0);
    }
}

void print(const char* when, const Figures& figures)
{
    std::printf("gdi-soak: %s: %ld live GDI objects (%ld pens made), system count %lu, private %lu KiB, "
                "working set %lu KiB\n",
                when, figures.liveObjects, figures.pensMade, static_cast<unsigned long>(figures.systemGdiObjects),
                static_cast<unsigned long>(figures.privateBytes / 1024),
                static_cast<unsigned long>(figures.workingSet / 1024));
    std::fflush(stdout);
}

// ---- the settings, and the ones that were there before -----------------------

struct Saved {
    bool present[storedValueCount] = {};
    std::uint32_t number[storedValueCount] = {};
};

Saved readStored()
{
    Saved saved;
    RegistryKey key;
    if (key.openExisting()) {
        for (int i = 0; i < storedValueCount; ++i)
            saved.present[i] = key.readNumber(storedValueName(static_cast<StoredValue>(i)), saved.number[i]);
        key.close();
    }
    return saved;
}

void writeStored(const Saved& stored)
{
    RegistryKey key;
    if (!key.createOrOpen()) return;
    for (int i = 0; i < storedValueCount; ++i) {
        if (stored.present[i]) key.writeNumber(storedValueName(static_cast<StoredValue>(i)), stored.number[i]);
    }
    key.close();
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, settingsKeyPath, 0, KEY_ALL_ACCESS, &handle) == ERROR_SUCCESS) {
        for (int i = 0; i < storedValueCount; ++i) {
            if (!stored.present[i]) RegDeleteValueA(handle, storedValueName(static_cast<StoredValue>(i)));
        }
        RegCloseKey(handle);
    }
}

// ---- the saver's run ---------------------------------------------------------

LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND previewParent = nullptr;

DWORD WINAPI runPreview(void*)
{
    return static_cast<DWORD>(runSaver(GetModuleHandleA(nullptr), SaverMode::Preview, previewParent));
}

void pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}
} // namespace

} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    const long cycles = argc > 1 ? std::atol(argv[1]) : 300;
    const bool connectDots = argc > 2 && std::atoi(argv[2]) == 1;
    constexpr long warmUpCycles = 10;
    if (cycles <= warmUpCycles) {
        std::fprintf(stderr, "usage: lumetra_gdi_soak CYCLES(>10) CONNECT_DOTS\n");
        return 2;
    }
    if (!hookImport("gdi32.dll", "CreatePen", &countedCreatePen, realCreatePen) ||
        !hookImport("gdi32.dll", "CreateSolidBrush", &countedCreateSolidBrush, realCreateSolidBrush) ||
        !hookImport("gdi32.dll", "DeleteObject", &countedDeleteObject, realDeleteObject) ||
        !hookImport("user32.dll", "GetDC", &countedGetDC, realGetDC) ||
        !hookImport("user32.dll", "ReleaseDC", &countedReleaseDC, realReleaseDC)) {
        std::fprintf(stderr, "gdi-soak: the program's imports could not be counted\n");
        return 1;
    }

    const Saved before = readStored();
    Saved fastest;
    const std::uint32_t numbers[storedValueCount] = {20, 1000, connectDots ? 1u : 0u, 510, 14, 10, 1022, 0};
    for (int i = 0; i < storedValueCount; ++i) {
        fastest.present[i] = true;
        fastest.number[i] = numbers[i];
    }
    writeStored(fastest);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA parentClass = {};
    parentClass.lpfnWndProc = parentProc;
    parentClass.hInstance = instance;
    parentClass.lpszClassName = "LumetraGdiSoakParent";
    RegisterClassA(&parentClass);
    previewParent = CreateWindowExA(0, parentClass.lpszClassName, "Lumetra GDI soak", WS_POPUP | WS_VISIBLE, 0, 0,
                                    320, 240, nullptr, nullptr, instance, nullptr);
    HANDLE saverThread = previewParent ? CreateThread(nullptr, 0, runPreview, nullptr, 0, nullptr) : nullptr;
    HWND saverWindow = nullptr;
    for (int wait = 0; saverThread && !saverWindow && wait < 1000; ++wait) {
        pump();
        saverWindow = FindWindowExA(previewParent, nullptr, nullptr, nullptr);
        if (!saverWindow) Sleep(10);
    }
    if (!saverWindow) {
        writeStored(before);
        std::fprintf(stderr, "gdi-soak: the saver window did not appear\n");
        return 1;
    }

    auto runCycles = [&](long count) {
        for (long tick = 0; tick < count * 361; ++tick) SendMessageA(saverWindow, WM_TIMER, 1, 0);
        pump();
    };
    runCycles(warmUpCycles);
    const Figures warm = measure();
    print("after the warm-up", warm);
    const DWORD started = GetTickCount();
    runCycles(cycles - warmUpCycles);
    const Figures last = measure();
    print("at the end", last);
    const DWORD elapsed = GetTickCount() - started;

    PostMessageA(saverWindow, WM_CLOSE, 0, 0);
    bool ended = false;
    for (int wait = 0; wait < 500 && !ended; ++wait) {
        pump();
        ended = WaitForSingleObject(saverThread, 10) == WAIT_OBJECT_0;
    }
    const Figures closed = measure();
    print("after the close", closed);
    DestroyWindow(previewParent);
    writeStored(before);

    std::printf("gdi-soak: %ld cycles with connect dots %s, the last %ld in %lu ms\n", cycles,
                connectDots ? "on" : "off", cycles - warmUpCycles, static_cast<unsigned long>(elapsed));
    bool good = true;
    auto check = [&](bool condition, const char* what) {
        if (!condition) {
            std::printf("gdi-soak: FAILED: %s\n", what);
            good = false;
        }
    };
    check(last.pensMade - warm.pensMade >= (cycles - warmUpCycles) * 361, "a pen for every tick");
    check(last.liveObjects == warm.liveObjects, "the live GDI objects stay the same");
    check(warm.liveObjects == 1, "between ticks only the background brush lives");
    check(last.systemGdiObjects <= warm.systemGdiObjects, "the system's GDI object count does not grow");
    check(last.privateBytes < warm.privateBytes + 1024 * 1024, "the private commit grows by less than 1 MiB");
    check(ended, "the saver ends on its close");
    check(closed.liveObjects == 0, "every GDI object is gone with the window");
    return good ? 0 : 1;
}
