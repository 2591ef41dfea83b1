// Stands in for the display settings in the end-to-end tests: a grey window with
// a preview area inside it, whose handle it prints for "Lumetra.scr /p HANDLE".
//
//   preview_parent TRIGGER_FILE [--in-process | --exit-with-windows-up]
//   preview_parent --desktop
//   preview_parent --pointer X Y
//
// Prints "HANDLE LEFT TOP WIDTH HEIGHT PARENT_LEFT PARENT_TOP PARENT_WIDTH
// PARENT_HEIGHT" (the preview area's handle, then both client areas on the
// screen). When TRIGGER_FILE appears it destroys its windows, prints
// "destroyed", and stays alive a few seconds more, so that a saver that ends
// then has ended because its parent went away, not because a process did.
//
// Wine draws nothing of a child window whose parent belongs to another process,
// so a screenshot cannot show what "Lumetra.scr /p" draws there. With
// --in-process the saver's own library runs the preview on a second thread of
// this process instead, where Wine draws it; the helper then prints "ended N"
// when the saver's run has returned N milliseconds after the parent went away.
//
// With --exit-with-windows-up the process ends when TRIGGER_FILE appears
// without destroying its windows, as a program that is killed or calls
// ExitProcess does; Wine keeps such windows standing. --desktop prints the
// desktop window's handle and ends. --pointer puts the pointer at X, Y by
// SetCursorPos and ends: Wine takes where the pointer last stood from its own
// record for a tenth of a second after a change it saw, and a move by the X
// server alone, with no window of Wine's under the pointer, would leave that
// record behind.
//
// Whenever TRIGGER_FILE.ping appears, it handles the messages that have come
// in (the user's input that reached its windows among them), sends every
// window inside the preview area two messages and waits for their answers,
// removes the file, and prints "pong WINDOWS ANSWERED": how many windows the
// area holds and how many answered both. A preview that has answered after
// the input has had its turn to handle that input.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/windows/saver_library.h"

namespace lumetra {
namespace {
constexpr int parentLeft = 120, parentTop = 90, parentWidth = 400, parentHeight = 300;
constexpr int areaLeft = 60, areaTop = 50, areaWidth = 240, areaHeight = 180;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND previewArea = nullptr;
HANDLE saverEnded = nullptr;

DWORD WINAPI runPreviewSaver(void*)
{
    runSaver(GetModuleHandleA(nullptr), SaverMode::Preview, previewArea);
    SetEvent(saverEnded);
    return 0;
}

void pumpFor(DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void answerPing(const std::string& ping, HWND area)
{
    if (GetFileAttributesA(ping.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    int windows = 0, answered = 0;
    for (HWND child = GetWindow(area, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ++windows;
        DWORD_PTR result = 0;
        if (SendMessageTimeoutA(child, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) &&
            SendMessageTimeoutA(child, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result))
            ++answered;
    }
    DeleteFileA(ping.c_str());
    std::printf("pong %d %d\n", windows, answered);
    std::fflush(stdout);
}
} // namespace

} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    if (argc == 2 && !std::strcmp(argv[1], "--desktop")) {
        std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetDesktopWindow())));
        return 0;
    }
    if (argc == 4 && !std::strcmp(argv[1], "--pointer")) {
        POINT at = {std::atoi(argv[2]), std::atoi(argv[3])};
        if (!SetCursorPos(at.x, at.y) || !GetCursorPos(&at)) return 1;
        std::printf("%ld %ld\n", at.x, at.y);
        return 0;
    }
    const bool inProcess = argc == 3 && !std::strcmp(argv[2], "--in-process");
    const bool exitWithWindowsUp = argc == 3 && !std::strcmp(argv[2], "--exit-with-windows-up");
    if (argc != 2 && !inProcess && !exitWithWindowsUp) {
        std::fprintf(stderr, "usage: preview_parent TRIGGER_FILE [--in-process | --exit-with-windows-up]\n"
                             "       preview_parent --desktop\n"
                             "       preview_parent --pointer X Y\n");
        return 2;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA parentClass = {};
    parentClass.lpfnWndProc = windowProc;
    parentClass.hInstance = instance;
    parentClass.hbrBackground = CreateSolidBrush(RGB(128, 128, 128));
    parentClass.lpszClassName = "LumetraTestParent";
    WNDCLASSA areaClass = parentClass;
    areaClass.hbrBackground = CreateSolidBrush(RGB(0, 0, 160));
    areaClass.lpszClassName = "LumetraTestPreviewArea";
    if (!RegisterClassA(&parentClass) || !RegisterClassA(&areaClass)) return 1;

    HWND parent = CreateWindowExA(0, parentClass.lpszClassName, "Lumetra test parent",
                                  WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, parentLeft, parentTop,
                                  parentWidth, parentHeight, nullptr, nullptr, instance, nullptr);
    HWND area = CreateWindowExA(0, areaClass.lpszClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                areaLeft, areaTop, areaWidth, areaHeight, parent, nullptr, instance,
                                nullptr);
    if (!parent || !area) return 1;
    pumpFor(200);
    if (inProcess) {
        previewArea = area;
        saverEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        CloseHandle(CreateThread(nullptr, 0, runPreviewSaver, nullptr, 0, nullptr));
    }

    POINT areaOrigin = {0, 0}, parentOrigin = {0, 0};
    ClientToScreen(area, &areaOrigin);
    ClientToScreen(parent, &parentOrigin);
    RECT areaClient, parentClient;
    GetClientRect(area, &areaClient);
    GetClientRect(parent, &parentClient);
    std::printf("%lu %ld %ld %ld %ld %ld %ld %ld %ld\n",
                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(area)), areaOrigin.x, areaOrigin.y,
                areaClient.right, areaClient.bottom, parentOrigin.x, parentOrigin.y, parentClient.right,
                parentClient.bottom);
    std::fflush(stdout);

    const std::string ping = std::string(argv[1]) + ".ping";
    while (GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES) {
        pumpFor(50);
        answerPing(ping, area);
    }
    if (exitWithWindowsUp) {
        std::printf("exiting\n");
        std::fflush(stdout);
        ExitProcess(0);
    }
    // Timed from the call: a saver thread that does not answer would hold it up.
    const DWORD destroyed = GetTickCount();
    DestroyWindow(parent);
    std::printf("destroyed\n");
    std::fflush(stdout);
    if (inProcess) {
        while (WaitForSingleObject(saverEnded, 0) == WAIT_TIMEOUT && GetTickCount() - destroyed < 5000)
            pumpFor(10);
        if (WaitForSingleObject(saverEnded, 0) == WAIT_TIMEOUT) {
            std::printf("still running\n");
            return 1;
        }
        std::printf("ended %lu\n", static_cast<unsigned long>(GetTickCount() - destroyed));
        return 0;
    }
    pumpFor(4000);
    return 0;
}
