// Drives the configuration dialog of the built Lumetra.scr as a user would,
// from a second process: starts "Lumetra.scr /c", types characters one by one
// into its edit boxes, clicks its buttons, reads and dismisses the warnings
// it shows, and then reads what the run left in the registry.
//
//   dialog_driver Lumetra.scr CASE
//
// Prints one line per step and "FAILED: ..." for each fault; the exit status
// is 0 only when nothing failed.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "settings/dialog/control_ids.h"

namespace lumetra {
namespace {
const char* const dialogCaption = "Lumetra Setup - Version 1.10a";
const char* const keyPath = "software\\vorlint\\zelqa\\Settings";
const char* const rateWarning = "Entry must be between 1 and 1000";
const char* const sizeWarning = "Entry must be between 0 and 500 %";
const char* const delayWarning = "Entry must be between 0 and 60 (seconds)";
constexpr DWORD replyLimitMs = 5000;

std::string scrPath;
int failures = 0;

void fail(const std::string& what)
{
    std::printf("FAILED: %s\n", what.c_str());
    std::fflush(stdout);
    ++failures;
}

void note(const std::string& what)
{
    std::printf("%s\n", what.c_str());
    std::fflush(stdout);
}

void expectEqual(const std::string& what, const std::string& expected, const std::string& actual)
{
    if (expected != actual)
        fail(what + ": expected \"" + expected + "\", got \"" + actual + "\"");
}

// ---- the registry, read and written around the program under test ----------

using Values = std::map<std::string, DWORD>;

void clearKey() { RegDeleteKeyA(HKEY_CURRENT_USER, keyPath); }

void storeValues(const Values& values)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        fail("cannot create the settings key");
        return;
    }
    for (const auto& [name, number] : values)
        RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
}

// Every value of the key; a value that is not a 4-byte REG_DWORD shows as a
// name with "?" in front. False when the key does not exist.
bool readKey(Values& values)
{
    values.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameLength = sizeof name, type = 0, number = 0, size = sizeof number;
        const LONG result = RegEnumValueA(key, index, name, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(&number), &size);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result == ERROR_SUCCESS && type == REG_DWORD && size == 4)
            values[name] = number;
        else
            values[std::string("?") + name] = 0;
    }
    RegCloseKey(key);
    return true;
}

std::string describe(const Values& values)
{
    std::string text;
    for (const auto& [name, number] : values)
        text += (text.empty() ? "" : ", ") + name + "=" + std::to_string(number);
    return "{" + text + "}";
}

void expectKey(const char* when, const Values& expected)
{
    Values actual;
    if (!readKey(actual)) {
        fail(std::string(when) + ": the settings key does not exist");
        return;
    }
    if (actual != expected)
        fail(std::string(when) + ": the key holds " + describe(actual) + ", expected exactly " + describe(expected));
    else
        note(std::string(when) + ": the key holds " + describe(actual));
}

// ---- the other process's windows ------------------------------------------

std::string textOf(HWND window)
{
    char text[512] = "";
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                             replyLimitMs, &copied))
        return "(no reply)";
    return std::string(text, std::strlen(text));
}

std::string classOf(HWND window)
{
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct WindowSearch {
    DWORD process;
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK collectTopWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && (IsWindowVisible(window) || !search->visibleOnly) &&
        classOf(window) == "#32770")
        search->found.push_back(window);
    return TRUE;
}

// The process's dialog windows. The settings dialog is still hidden while it
// opens, which is when a stored delay beyond its box warns.
std::vector<HWND> dialogWindowsOf(DWORD process, bool visibleOnly = true)
{
    WindowSearch search{process, visibleOnly, {}};
    EnumWindows(collectTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct Saver {
    PROCESS_INFORMATION process{};
    HWND dialog = nullptr;
    bool running = false;
};

// Waits for every message sent before this one to have been handled.
void settle(HWND window)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, replyLimitMs, &result);
}

// Waits up to ms for the process to end, answering what is sent to this
// thread's windows meanwhile (an owner window hears from the dialog it owns).
bool pumpWhileWaiting(HANDLE process, DWORD ms)
{
    const DWORD deadline = GetTickCount() + ms;
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        const DWORD now = GetTickCount();
        if (now >= deadline)
            return false;
        if (MsgWaitForMultipleObjects(1, &process, FALSE, deadline - now, QS_ALLINPUT) == WAIT_OBJECT_0)
            return true;
    }
}

bool startDialog(Saver& saver, const std::string& arguments)
{
    std::string command = "\"" + scrPath + "\"" + (arguments.empty() ? "" : " " + arguments);
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &saver.process)) {
        fail("cannot start " + command);
        return false;
    }
    saver.running = true;
    const DWORD deadline = GetTickCount() + 20000;
    while (GetTickCount() < deadline) {
        for (HWND window : dialogWindowsOf(saver.process.dwProcessId, false)) {
            if (textOf(window) == dialogCaption) {
                saver.dialog = window;
                settle(window);
                return true;
            }
        }
        if (pumpWhileWaiting(saver.process.hProcess, 50)) {
            fail("\"" + command + "\" ended without showing the dialog");
            return false;
        }
    }
    fail("no dialog \"" + std::string(dialogCaption) + "\" after 20 s from " + command);
    return false;
}

// Waits for the run to end; its exit code, or -1.
int waitForEnd(Saver& saver)
{
    DWORD code = 0;
    if (WaitForSingleObject(saver.process.hProcess, 15000) != WAIT_OBJECT_0) {
        fail("the dialog did not end");
        TerminateProcess(saver.process.hProcess, 99);
        WaitForSingleObject(saver.process.hProcess, 5000);
        code = static_cast<DWORD>(-1);
    } else {
        GetExitCodeProcess(saver.process.hProcess, &code);
    }
    CloseHandle(saver.process.hProcess);
    CloseHandle(saver.process.hThread);
    saver.running = false;
    return static_cast<int>(code);
}

void endIfLeft(Saver& saver)
{
    if (!saver.running)
        return;
    TerminateProcess(saver.process.hProcess, 99);
    waitForEnd(saver);
}

HWND control(Saver& saver, int id) { return GetDlgItem(saver.dialog, id); }

std::string boxText(Saver& saver, int id) { return textOf(control(saver, id)); }

bool isChecked(Saver& saver, int id)
{
    DWORD_PTR state = 0;
    SendMessageTimeoutA(control(saver, id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, replyLimitMs, &state);
    return state == BST_CHECKED;
}

// A key press reaches the edit box as WM_CHAR, one character at a time. The
// message is sent without waiting for it: the character may bring up a
// warning box, whose own message loop then answers the next message.
void typeInto(Saver& saver, int id, const std::string& keys)
{
    HWND edit = control(saver, id);
    // The caret goes to the end of the text first, as a user puts it there.
    SendNotifyMessageA(edit, WM_KEYDOWN, VK_END, 1);
    SendNotifyMessageA(edit, WM_KEYUP, VK_END, 0xC0000001);
    for (char key : keys) {
        SendNotifyMessageA(edit, WM_CHAR, static_cast<unsigned char>(key), 1);
        settle(edit);
    }
}

// Select the whole text and press Backspace.
void clearBox(Saver& saver, int id)
{
    HWND edit = control(saver, id);
    SendNotifyMessageA(edit, EM_SETSEL, 0, -1);
    SendNotifyMessageA(edit, WM_CHAR, VK_BACK, 1);
    settle(edit);
}

void click(Saver& saver, int id)
{
    HWND button = control(saver, id);
    if (!button) {
        fail("no control " + std::to_string(id));
        return;
    }
    SendNotifyMessageA(button, BM_CLICK, 0, 0);
    settle(saver.dialog);
}

// ---- warning boxes ---------------------------------------------------------

struct Warning {
    HWND box = nullptr;
    std::string caption, text;
    bool hasOkOnly = false;
};

BOOL CALLBACK collectChild(HWND window, LPARAM parameter)
{
    reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
    return TRUE;
}

std::vector<HWND> childrenOf(HWND window)
{
    std::vector<HWND> children;
    EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

std::vector<Warning> shownWarnings(Saver& saver)
{
    std::vector<Warning> warnings;
    for (HWND window : dialogWindowsOf(saver.process.dwProcessId)) {
        if (window == saver.dialog)
            continue;
        Warning warning;
        warning.box = window;
        warning.caption = textOf(window);
        int buttons = 0;
        bool ok = false;
        for (HWND child : childrenOf(window)) {
            const std::string kind = classOf(child);
            if (kind == "Button") {
                ++buttons;
                ok = ok || GetDlgCtrlID(child) == IDOK;
            } else if (kind == "Static") {
                const std::string text = textOf(child);
                if (!text.empty())
                    warning.text = text;
            }
        }
        warning.hasOkOnly = buttons == 1 && ok;
        warnings.push_back(warning);
    }
    return warnings;
}

struct ScreenArea {
    int pixels = 0, light = 0, dark = 0;
};

// What the screen shows of a window, read back through the screen's DC (a
// plain read of the display). xwd's picture of the root window is no witness
// here: it shows a window that lies wholly inside another top-level window as
// a black rectangle, though the display and a read of it show it drawn.
ScreenArea screenAreaOf(HWND window)
{
    ScreenArea area;
    RECT box{};
    if (!GetWindowRect(window, &box))
        return area;
    const int width = box.right - box.left, height = box.bottom - box.top;
    if (width <= 0 || height <= 0)
        return area;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, box.left, box.top, SRCCOPY)) {
            const auto* pixel = static_cast<const std::uint32_t*>(bits);
            for (int i = 0; i < width * height; ++i) {
                const std::uint32_t blue = pixel[i] & 0xFF, green = (pixel[i] >> 8) & 0xFF,
                                    red = (pixel[i] >> 16) & 0xFF;
                const std::uint32_t luma = (red * 299 + green * 587 + blue * 114) / 1000;
                ++area.pixels;
                area.light += luma >= 160;
                area.dark += luma < 96;
            }
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return area;
}

// A warning box drawn as the user must see it: mostly the light face of the
// box, with dark text, its icon and its button on it; not a black rectangle.
// Drawing follows the box's appearance, so the screen is read again for a
// while until it shows the box.
void expectDrawnOnScreen(const Warning& warning)
{
    ScreenArea area;
    const DWORD deadline = GetTickCount() + 5000;
    for (;;) {
        area = screenAreaOf(warning.box);
        const bool drawn = area.pixels > 0 && area.light * 2 >= area.pixels && area.dark >= 50;
        if (drawn) {
            note("warning \"" + warning.caption + "\" on the screen: " + std::to_string(area.light) + " light and " +
                 std::to_string(area.dark) + " dark of " + std::to_string(area.pixels) + " pixels");
            return;
        }
        if (GetTickCount() >= deadline)
            break;
        Sleep(50);
    }
    fail("the warning \"" + warning.caption + "\" is not drawn on the screen: of its " +
         std::to_string(area.pixels) + " pixels " + std::to_string(area.light) + " are light and " +
         std::to_string(area.dark) + " dark");
}

// The one warning that is up, as the user reads it; then OK is clicked on it.
void expectWarningAndDismiss(Saver& saver, const char* text, const char* caption)
{
    std::vector<Warning> warnings;
    const DWORD deadline = GetTickCount() + 10000;
    while ((warnings = shownWarnings(saver)).empty() && GetTickCount() < deadline)
        Sleep(20);
    if (warnings.size() != 1) {
        fail("expected the warning \"" + std::string(text) + "\", found " + std::to_string(warnings.size()) +
             " boxes");
        for (const Warning& warning : warnings)
            SendNotifyMessageA(GetDlgItem(warning.box, IDOK), BM_CLICK, 0, 0);
        return;
    }
    const Warning& warning = warnings[0];
    expectEqual("warning caption", caption, warning.caption);
    expectEqual("warning text", text, warning.text);
    if (!warning.hasOkOnly)
        fail("the warning box has other buttons than OK");
    if (GetWindow(warning.box, GW_OWNER) != nullptr)
        fail("the warning box has an owner");
    expectDrawnOnScreen(warning);
    note("warning \"" + warning.caption + "\": \"" + warning.text + "\"");
    SendNotifyMessageA(GetDlgItem(warning.box, IDOK), BM_CLICK, 0, 0);
    const DWORD closeDeadline = GetTickCount() + 5000;
    while (IsWindow(warning.box) && GetTickCount() < closeDeadline)
        Sleep(20);
    if (IsWindow(warning.box))
        fail("the warning box did not close on OK");
    settle(saver.dialog);
}

void expectNoWarning(Saver& saver, const char* when)
{
    if (!shownWarnings(saver).empty()) {
        fail(std::string("a warning is up ") + when);
        for (const Warning& warning : shownWarnings(saver))
            SendNotifyMessageA(GetDlgItem(warning.box, IDOK), BM_CLICK, 0, 0);
    }
}

void expectText(Saver& saver, int id, const char* expected)
{
    expectEqual("box " + std::to_string(id), expected, boxText(saver, id));
}

// ---- what the dialog shows ------------------------------------------------

const int checkBoxes[] = {
    ControlColourHigh,   ControlColourMedium, ControlColourLow,    ControlRotateNone,   ControlRotateClockwise,
    ControlRotateAnticlockwise, ControlCircle, ControlStar4,       ControlStar6,        ControlStar8,
    ControlSquare,       ControlDiamond,      ControlTriangle,     ControlPyramid,      ControlConnectDots,
    ControlZoomVeryHigh, ControlZoomHigh,     ControlZoomMedium,   ControlZoomLow,      ControlZoomOnePhase,
    ControlZoomTwoPhase, ControlZoomFourPhase, ControlZoomStartSmall, ControlZoomStartLarge,
};

void expectChecked(Saver& saver, const std::vector<int>& checked)
{
    for (int id : checkBoxes) {
        bool wanted = false;
        for (int c : checked)
            wanted = wanted || c == id;
        if (isChecked(saver, id) != wanted)
            fail("box " + std::to_string(id) + (wanted ? " is clear, expected checked" : " is checked, expected clear"));
    }
}

// The controls as the dialog manager made them, in their order.
void expectLiveControls(Saver& saver)
{
    const int order[] = {
        ControlOk,           ControlCancel,       ControlSelectAll,       ControlSelectNone,
        -1,                  -1,                  ControlImagesPerSec,    -1,
        ControlObjectSize,   -1,                  ControlEndDelay,        -1,
        ControlColourHigh,   ControlColourMedium, ControlColourLow,       -1,
        ControlRotateNone,   ControlRotateClockwise, ControlRotateAnticlockwise, -1,
        ControlCircle,       ControlStar4,        ControlStar6,           ControlStar8,
        ControlSquare,       ControlDiamond,      ControlTriangle,        ControlPyramid,
        ControlConnectDots,  -1,                  ControlZoomVeryHigh,    ControlZoomHigh,
        ControlZoomMedium,   ControlZoomLow,      ControlZoomOnePhase,    ControlZoomTwoPhase,
        ControlZoomFourPhase, ControlZoomStartSmall, ControlZoomStartLarge,
    };
    std::size_t index = 0;
    for (HWND child = GetWindow(saver.dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++index) {
        const int id = static_cast<short>(GetDlgCtrlID(child));
        if (index >= sizeof order / sizeof order[0] || id != order[index]) {
            fail("control " + std::to_string(index + 1) + " has id " + std::to_string(id));
            return;
        }
        const LONG style = GetWindowLongA(child, GWL_STYLE);
        const bool label = classOf(child) == "Static";
        if (((style & WS_GROUP) != 0) != label)
            fail("control " + std::to_string(index + 1) + (label ? " does not start" : " starts") + " a group");
        if (((GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0) != (id == ControlConnectDots))
            fail("control " + std::to_string(index + 1) + ": WS_EX_TRANSPARENT is wrong");
        if (classOf(child) == "Edit" && (style & (ES_NUMBER | ES_AUTOHSCROLL)) != (ES_NUMBER | ES_AUTOHSCROLL))
            fail("edit box " + std::to_string(id) + " is not ES_NUMBER | ES_AUTOHSCROLL");
    }
    if (index != sizeof order / sizeof order[0])
        fail("the dialog has " + std::to_string(index) + " controls");
}

// ---- the template in the file ---------------------------------------------

struct TemplateControl {
    int id;
    const char* kind; // the control class
    const char* text;
    short x, y, cx, cy;
    DWORD style; // besides WS_CHILD | WS_VISIBLE
    DWORD exStyle;
};

const DWORD editStyle = ES_LEFT | ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
const DWORD checkStyle = BS_AUTOCHECKBOX | WS_TABSTOP;
const TemplateControl templateControls[] = {
    {ControlOk, "Button", "OK", 233, 220, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
    {ControlCancel, "Button", "Cancel", 171, 220, 40, 14, BS_PUSHBUTTON | WS_TABSTOP, 0},
    {ControlSelectAll, "Button", "Select &All", 10, 220, 45, 14, BS_PUSHBUTTON | WS_TABSTOP, 0},
    {ControlSelectNone, "Button", "Select &None", 66, 220, 45, 14, BS_PUSHBUTTON | WS_TABSTOP, 0},
    {-1, "Static", "Images Per Second :", 15, 90, 66, 9, SS_LEFT | WS_GROUP, 0},
    {-1, "Button", "Display Options", 10, 81, 101, 52, BS_GROUPBOX, 0},
    {ControlImagesPerSec, "Edit", "", 83, 89, 20, 12, editStyle, 0},
    {-1, "Static", "Object Size (%) :", 30, 104, 50, 9, SS_LEFT | WS_GROUP, 0},
    {ControlObjectSize, "Edit", "", 83, 103, 20, 12, editStyle, 0},
    {-1, "Static", "Completion Delay (s) :", 13, 118, 66, 9, SS_LEFT | WS_GROUP, 0},
    {ControlEndDelay, "Edit", "", 83, 117, 20, 12, editStyle, 0},
    {-1, "Button", "Colour Option", 122, 81, 70, 52, BS_GROUPBOX, 0},
    {ControlColourHigh, "Button", "High", 127, 92, 30, 10, BS_AUTORADIOBUTTON | WS_TABSTOP, 0},
    {ControlColourMedium, "Button", "Medium", 127, 106, 40, 10, BS_AUTORADIOBUTTON | WS_TABSTOP, 0},
    {ControlColourLow, "Button", "Low", 127, 120, 28, 10, BS_AUTORADIOBUTTON | WS_TABSTOP, 0},
    {-1, "Button", "Rotation", 203, 81, 70, 52, BS_GROUPBOX, 0},
    {ControlRotateNone, "Button", "None", 208, 92, 30, 10, checkStyle, 0},
    {ControlRotateClockwise, "Button", "Clockwise", 208, 106, 44, 10, checkStyle, 0},
    {ControlRotateAnticlockwise, "Button", "Anti-Clockwise", 208, 120, 56, 10, checkStyle, 0},
    {-1, "Button", "Shapes", 10, 141, 101, 69, BS_GROUPBOX, 0},
    {ControlCircle, "Button", "Circle", 17, 153, 29, 10, checkStyle, 0},
    {ControlStar4, "Button", "4 Point Star", 17, 164, 44, 10, checkStyle, 0},
    {ControlStar6, "Button", "6 Point Star", 17, 175, 44, 10, checkStyle, 0},
    {ControlStar8, "Button", "8 Point Star", 17, 186, 44, 10, checkStyle, 0},
    {ControlSquare, "Button", "Square", 67, 153, 34, 10, checkStyle, 0},
    {ControlDiamond, "Button", "Diamond", 67, 164, 39, 10, checkStyle, 0},
    {ControlTriangle, "Button", "Triangle", 67, 175, 37, 10, checkStyle, 0},
    {ControlPyramid, "Button", "Pyramid", 67, 186, 36, 10, checkStyle, 0},
    {ControlConnectDots, "Button", "Connect Dots", 17, 197, 87, 10, checkStyle, WS_EX_TRANSPARENT},
    {-1, "Button", "Zoom Options", 122, 141, 151, 63, BS_GROUPBOX, 0},
    {ControlZoomVeryHigh, "Button", "Very High", 127, 153, 46, 10, checkStyle, 0},
    {ControlZoomHigh, "Button", "High", 127, 164, 30, 10, checkStyle, 0},
    {ControlZoomMedium, "Button", "Medium", 127, 175, 40, 10, checkStyle, 0},
    {ControlZoomLow, "Button", "Low", 127, 186, 28, 10, checkStyle, 0},
    {ControlZoomOnePhase, "Button", "1 Phase", 176, 160, 35, 10, checkStyle, 0},
    {ControlZoomTwoPhase, "Button", "2 Phase", 176, 171, 36, 10, checkStyle, 0},
    {ControlZoomFourPhase, "Button", "4 Phase", 176, 182, 35, 10, checkStyle, 0},
    {ControlZoomStartSmall, "Button", "Start Small", 220, 164, 43, 10, checkStyle, 0},
    {ControlZoomStartLarge, "Button", "Start Large", 220, 175, 44, 10, checkStyle, 0},
};

struct TemplateReader {
    const BYTE* data;
    DWORD size;
    DWORD at = 0;
    bool broken = false;

    WORD word()
    {
        if (at + 2 > size) {
            broken = true;
            return 0;
        }
        WORD value;
        std::memcpy(&value, data + at, 2);
        at += 2;
        return value;
    }
    DWORD dword()
    {
        const DWORD low = word();
        return low | static_cast<DWORD>(word()) << 16;
    }
    // A string, or an ordinal written as "#number".
    std::string text()
    {
        if (at + 2 <= size && data[at] == 0xFF && data[at + 1] == 0xFF) {
            word();
            return "#" + std::to_string(word());
        }
        std::string value;
        for (WORD c = word(); c != 0 && !broken; c = word())
            value.push_back(c < 128 ? static_cast<char>(c) : '?');
        return value;
    }
    void alignToDword() { at = (at + 3) & ~3u; }
};

bool sameKind(const std::string& found, const char* expected)
{
    const char* ordinal = std::strcmp(expected, "Button") == 0 ? "#128"
                          : std::strcmp(expected, "Edit") == 0 ? "#129"
                                                                : "#130";
    return found == ordinal || lstrcmpiA(found.c_str(), expected) == 0;
}

void checkTemplate()
{
    HMODULE module = LoadLibraryExA(scrPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return fail("cannot load " + scrPath);
    HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(configurationDialogTemplate),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK));
    if (!found)
        return fail("no English (UK) dialog 2003");
    TemplateReader reader{static_cast<const BYTE*>(LockResource(LoadResource(module, found))),
                          SizeofResource(module, found)};
    const DWORD style = reader.dword();
    const DWORD exStyle = reader.dword();
    const WORD count = reader.word();
    const short x = reader.word(), y = reader.word(), cx = reader.word(), cy = reader.word();
    const std::string menu = reader.text(), windowClass = reader.text(), caption = reader.text();
    if (style != (DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU) || exStyle != 0)
        fail("the dialog's style is " + std::to_string(style));
    if (x != 182 || y != 149 || cx != 284 || cy != 243)
        fail("the dialog stands at " + std::to_string(x) + "," + std::to_string(y) + " size " +
             std::to_string(cx) + "x" + std::to_string(cy));
    if (!menu.empty() || !windowClass.empty())
        fail("the dialog has a menu or a class of its own");
    expectEqual("caption", dialogCaption, caption);
    const WORD points = reader.word();
    const std::string font = reader.text();
    if (points != 10 || font != "MS Sans Serif")
        fail("the font is " + std::to_string(points) + " points " + font);
    if (count != sizeof templateControls / sizeof templateControls[0])
        fail("the template has " + std::to_string(count) + " controls");

    for (const TemplateControl& expected : templateControls) {
        reader.alignToDword();
        const DWORD itemStyle = reader.dword();
        const DWORD itemExStyle = reader.dword();
        const short ix = reader.word(), iy = reader.word(), icx = reader.word(), icy = reader.word();
        const short id = static_cast<short>(reader.word());
        const std::string kind = reader.text();
        const std::string text = reader.text();
        const WORD extra = reader.word();
        reader.at += extra;
        const std::string which = "control \"" + std::string(expected.text) + "\" (" + std::to_string(expected.id) + ")";
        if (reader.broken)
            return fail("the template ends before " + which);
        if (id != expected.id)
            fail(which + ": id " + std::to_string(id));
        if (!sameKind(kind, expected.kind))
            fail(which + ": class " + kind);
        expectEqual(which + ": text", expected.text, text);
        if (ix != expected.x || iy != expected.y || icx != expected.cx || icy != expected.cy)
            fail(which + ": at " + std::to_string(ix) + "," + std::to_string(iy) + " size " + std::to_string(icx) +
                 "x" + std::to_string(icy));
        if (itemStyle != (expected.style | WS_CHILD | WS_VISIBLE))
            fail(which + ": style " + std::to_string(itemStyle));
        if (itemExStyle != expected.exStyle)
            fail(which + ": extended style " + std::to_string(itemExStyle));
    }
    note("dialog 2003: " + std::to_string(count) + " controls as laid out");
    FreeLibrary(module);
}

// ---- the cases ------------------------------------------------------------

const Values someSettings = {{"RadiusFactor", 29}, {"ImagesPerSec", 7},   {"EndDelay", 30},
                             {"ColourOption", 50}, {"ObjectShape", 6},   {"ObjectRotation", 4},
                             {"ZoomOption", 290},  {"JoinTheDots", 0}};

Values with(Values values, const Values& changes)
{
    for (const auto& [name, number] : changes)
        values[name] = number;
    return values;
}

void expectEnd(Saver& saver, int expectedCode)
{
    const int code = waitForEnd(saver);
    if (code != expectedCode)
        fail("the run ended with " + std::to_string(code) + ", expected " + std::to_string(expectedCode));
}

void caseDefaults()
{
    clearKey();
    Saver saver;
    if (!startDialog(saver, "/c"))
        return endIfLeft(saver);
    expectLiveControls(saver);
    expectText(saver, ControlImagesPerSec, "50");
    expectText(saver, ControlObjectSize, "8");
    expectText(saver, ControlEndDelay, "1");
    expectChecked(saver, {ControlColourHigh, ControlCircle, ControlRotateNone});
    expectNoWarning(saver, "when the dialog opens");
    click(saver, ControlCancel);
    expectEnd(saver, 0);
    Values values;
    if (readKey(values))
        fail("Cancel created the key: " + describe(values));
}

// Each bad number warns, with the box already showing the number put back.
void caseTypedWarnings()
{
    clearKey();
    storeValues({{"RadiusFactor", 50}, {"ImagesPerSec", 7}, {"EndDelay", 30}});
    Saver saver;
    if (!startDialog(saver, "/c"))
        return endIfLeft(saver);
    expectText(saver, ControlObjectSize, "50");
    typeInto(saver, ControlObjectSize, "1");
    expectText(saver, ControlObjectSize, "50");
    expectWarningAndDismiss(saver, sizeWarning, "Circle Radius");

    clearBox(saver, ControlImagesPerSec);
    expectText(saver, ControlImagesPerSec, "");
    expectNoWarning(saver, "after the rate box was emptied");
    typeInto(saver, ControlImagesPerSec, "0");
    expectText(saver, ControlImagesPerSec, "50");
    expectWarningAndDismiss(saver, rateWarning, "Images Per Second");

    clearBox(saver, ControlEndDelay);
    typeInto(saver, ControlEndDelay, "6");
    expectNoWarning(saver, "after typing 6 into the delay box");
    typeInto(saver, ControlEndDelay, "1");
    expectText(saver, ControlEndDelay, "1");
    expectWarningAndDismiss(saver, delayWarning, "Completion Delay");
    typeInto(saver, ControlEndDelay, "x-");
    expectText(saver, ControlEndDelay, "1");

    click(saver, ControlOk);
    expectEnd(saver, 1);
    expectKey("after OK", {{"RadiusFactor", 50}, {"ImagesPerSec", 50}, {"EndDelay", 1}, {"ObjectShape", 2},
                           {"ObjectRotation", 2}, {"ZoomOption", 0}, {"JoinTheDots", 0}, {"ColourOption", 10}});
}

// The warning is owned by no window: the dialog goes on working under it.
void caseDialogWorksUnderAWarning()
{
    clearKey();
    storeValues(someSettings);
    Saver saver;
    if (!startDialog(saver, "/c"))
        return endIfLeft(saver);
    typeInto(saver, ControlEndDelay, "9"); // 309
    click(saver, ControlSelectAll);
    click(saver, ControlColourLow);
    const bool selected = isChecked(saver, ControlZoomStartLarge) && isChecked(saver, ControlConnectDots);
    if (!selected)
        fail("Select All did nothing while the warning was up");
    expectWarningAndDismiss(saver, delayWarning, "Completion Delay");
    click(saver, ControlOk);
    expectEnd(saver, 1);
    expectKey("after OK", with(someSettings, {{"EndDelay", 1}, {"ObjectShape", 510}, {"ObjectRotation", 14},
                                              {"ZoomOption", 1022}, {"JoinTheDots", 1}}));
}

void caseSelectAll()
{
    clearKey();
    storeValues(someSettings);
    Saver saver;
    if (!startDialog(saver, "/c"))
        return endIfLeft(saver);
    expectChecked(saver, {ControlColourLow, ControlCircle, ControlSquare, ControlRotateClockwise, ControlZoomLow, ControlZoomOnePhase, ControlZoomStartSmall});
    click(saver, ControlSelectAll);
    click(saver, ControlOk);
    expectEnd(saver, 1);
    expectKey("after Select All and OK", with(someSettings, {{"ObjectShape", 510}, {"ObjectRotation", 14},
                                                             {"ZoomOption", 1022}, {"JoinTheDots", 1}}));
}

void caseSelectNone()
{
    clearKey();
    storeValues(with(someSettings, {{"JoinTheDots", 1}}));
    Saver saver;
    if (!startDialog(saver, "/c"))
        return endIfLeft(saver);
    click(saver, ControlSelectNone);
    expectChecked(saver, {ControlColourLow});
    click(saver, ControlZoomLow); // zoom Low alone
    click(saver, ControlOk);
    expectEnd(saver, 1);
    expectKey("after Select None, Low and OK",
              with(someSettings, {{"ObjectShape", 2}, {"ObjectRotation", 2}, {"ZoomOption", 2}, {"JoinTheDots", 0}}));
}

void caseRateRoundTrip()
{
    clearKey();
    Saver saver;
    if (!startDialog(saver, "/c"))
        return endIfLeft(saver);
    clearBox(saver, ControlImagesPerSec);
    typeInto(saver, ControlImagesPerSec, "600");
    click(saver, ControlColourMedium);
    clearBox(saver, ControlObjectSize);
    typeInto(saver, ControlObjectSize, "29");
    clearBox(saver, ControlEndDelay); // empty at OK: the default delay
    click(saver, ControlOk);
    expectEnd(saver, 1);
    expectKey("after OK", {{"RadiusFactor", 29}, {"ImagesPerSec", 1000}, {"EndDelay", 1}, {"ObjectShape", 2},
                           {"ObjectRotation", 2}, {"ZoomOption", 0}, {"JoinTheDots", 0}, {"ColourOption", 30}});

    Saver again;
    if (!startDialog(again, "/c"))
        return endIfLeft(again);
    expectText(again, ControlImagesPerSec, "1000");
    expectText(again, ControlObjectSize, "29");
    expectChecked(again, {ControlColourMedium, ControlCircle, ControlRotateNone});
    click(again, ControlCancel);
    expectEnd(again, 0);
}

void caseCancel()
{
    clearKey();
    storeValues(someSettings);
    Saver saver;
    if (!startDialog(saver, "/c"))
        return endIfLeft(saver);
    clearBox(saver, ControlObjectSize);
    typeInto(saver, ControlImagesPerSec, "1");
    click(saver, ControlSelectAll);
    click(saver, ControlColourHigh);
    click(saver, ControlCancel);
    expectEnd(saver, 0);
    expectKey("after Cancel", someSettings);
}

// Written by other means: the size opens as the default, a delay beyond the
// box (above 60 or negative) warns at once.
void caseStoredBeyondTheBoxes()
{
    clearKey();
    storeValues({{"RadiusFactor", 600}, {"EndDelay", 61}, {"ColourOption", 7}});
    Saver saver;
    if (!startDialog(saver, "/c"))
        return endIfLeft(saver);
    expectWarningAndDismiss(saver, delayWarning, "Completion Delay");
    expectText(saver, ControlObjectSize, "8");
    expectText(saver, ControlEndDelay, "1");
    expectChecked(saver, {ControlColourMedium, ControlCircle, ControlRotateNone});
    click(saver, ControlOk);
    expectEnd(saver, 1);
    expectKey("after OK", {{"RadiusFactor", 8}, {"ImagesPerSec", 50}, {"EndDelay", 1}, {"ObjectShape", 2},
                           {"ObjectRotation", 2}, {"ZoomOption", 0}, {"JoinTheDots", 0}, {"ColourOption", 30}});

    // A negative delay is beyond the box like one above 60: the warning at
    // once, and 1 (not a ten-digit number in the box).
    clearKey();
    storeValues({{"EndDelay", 0xFFFFFFFBu}});
    Saver negative;
    if (!startDialog(negative, "/c"))
        return endIfLeft(negative);
    expectWarningAndDismiss(negative, delayWarning, "Completion Delay");
    expectText(negative, ControlEndDelay, "1");
    click(negative, ControlOk);
    expectEnd(negative, 1);
    Values values;
    readKey(values);
    if (values["EndDelay"] != 1)
        fail("a stored delay of -5 was saved back as " + std::to_string(values["EndDelay"]));
}

// The owner: nobody for an empty command line, the given window for "/c:N".
void caseOwners()
{
    clearKey();
    Saver unowned;
    if (!startDialog(unowned, ""))
        return endIfLeft(unowned);
    if (GetWindow(unowned.dialog, GW_OWNER) != nullptr)
        fail("the dialog of an empty command line has an owner");
    click(unowned, ControlOk);
    expectEnd(unowned, 1);

    HWND owner = CreateWindowExA(0, "Static", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    Saver owned;
    const std::string number = std::to_string(reinterpret_cast<std::uintptr_t>(owner));
    if (!startDialog(owned, "/c:" + number))
        return endIfLeft(owned);
    if (GetWindow(owned.dialog, GW_OWNER) != owner)
        fail("the dialog of \"/c:" + number + "\" is not owned by that window");
    if (IsWindowEnabled(owner))
        fail("the owner stays enabled under the modal dialog");
    click(owned, ControlCancel);
    // The owner's thread must go on answering while the owned dialog ends.
    pumpWhileWaiting(owned.process.hProcess, 15000);
    expectEnd(owned, 0);
    if (!IsWindowEnabled(owner))
        fail("the owner is still disabled after the dialog ended");
    DestroyWindow(owner);
}

// ---- the labels at the display's scale ----------------------------------------

int expectedDpi = 0; // the third argument of the labels case

// What the screen shows of a window (as much of it as is on the screen), as a
// 24-bit BMP file.
void writeScreenPicture(HWND window, const std::string& path)
{
    RECT box{};
    GetWindowRect(window, &box);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int left = box.left < 0 ? 0 : box.left, top = box.top < 0 ? 0 : box.top;
    const int right = box.right > screenWidth ? screenWidth : box.right;
    const int bottom = box.bottom > screenHeight ? screenHeight : box.bottom;
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0)
        return fail("the dialog is not on the screen");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as the file keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const DWORD rowBytes = (width * 3 + 3) & ~3u, imageBytes = rowBytes * height;
    if (bitmap && bits) {
        // The dialog may still be drawing itself: the screen is read until
        // two reads a fifth of a second apart agree.
        HGDIOBJ old = SelectObject(memory, bitmap);
        std::vector<char> previous;
        const DWORD deadline = GetTickCount() + 10000;
        for (;;) {
            BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
            GdiFlush();
            const char* now = static_cast<const char*>(bits);
            if (previous.size() == imageBytes && std::memcmp(previous.data(), now, imageBytes) == 0)
                break;
            if (GetTickCount() >= deadline) {
                fail("the dialog's picture never stood still");
                break;
            }
            previous.assign(now, now + imageBytes);
            Sleep(200);
        }
        SelectObject(memory, old);
        BITMAPFILEHEADER header{};
        header.bfType = 0x4D42;
        header.bfOffBits = sizeof header + sizeof info.bmiHeader;
        header.bfSize = header.bfOffBits + imageBytes;
        info.bmiHeader.biSizeImage = imageBytes;
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(&header, sizeof header, 1, file);
            std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, file);
            std::fwrite(bits, 1, imageBytes, file);
            std::fclose(file);
            note("the dialog's picture: " + path);
        }
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

bool overlaps(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every label shows its whole text on one line at the display's scale, in
// the dialog's font as the dialog manager makes it from the template (10
// points of "MS Sans Serif" at the screen's pixels per inch): its window is
// at least as wide and as tall as the text, stays inside its group box and
// clear of every other control but its group box.
void caseLabels()
{
    clearKey();
    Saver saver;
    if (!startDialog(saver, "/c"))
        return endIfLeft(saver);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    if (expectedDpi && dpi != expectedDpi)
        fail("the display has " + std::to_string(dpi) + " pixels per inch, expected " + std::to_string(expectedDpi));
    HDC dc = CreateCompatibleDC(screen);
    HFONT font = CreateFontA(-MulDiv(10, dpi, 72), 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_DONTCARE, "MS Sans Serif");
    HGDIOBJ oldFont = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    char face[64] = "";
    GetTextFaceA(dc, sizeof face, face);
    RECT dialogBox{};
    GetWindowRect(saver.dialog, &dialogBox);
    note(std::to_string(dpi) + " DPI, the font " + face + " " + std::to_string(metrics.tmHeight) +
         " pixels high; the dialog at " + std::to_string(dialogBox.left) + "," + std::to_string(dialogBox.top) +
         " size " + std::to_string(dialogBox.right - dialogBox.left) + "x" +
         std::to_string(dialogBox.bottom - dialogBox.top));
    const std::vector<HWND> controls = childrenOf(saver.dialog);
    int labels = 0;
    for (HWND label : controls) {
        if (classOf(label) != "Static")
            continue;
        ++labels;
        const std::string text = textOf(label);
        SIZE extent{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        RECT client{}, box{};
        GetClientRect(label, &client);
        GetWindowRect(label, &box);
        const std::string which = "the label \"" + text + "\" at " + std::to_string(dpi) + " DPI";
        note(which + ": text " + std::to_string(extent.cx) + "x" + std::to_string(metrics.tmHeight) +
             ", window " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
        if (extent.cx > client.right)
            fail(which + " is " + std::to_string(client.right) + " pixels wide, its text " +
                 std::to_string(extent.cx));
        if (metrics.tmHeight > client.bottom)
            fail(which + " is " + std::to_string(client.bottom) + " pixels high, its text " +
                 std::to_string(metrics.tmHeight));
        bool inGroup = false;
        for (HWND other : controls) {
            if (other == label)
                continue;
            RECT otherBox{};
            GetWindowRect(other, &otherBox);
            const bool groupBox = classOf(other) == "Button" &&
                                  (GetWindowLongA(other, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
            if (groupBox && otherBox.left < box.left && otherBox.right > box.right && otherBox.top < box.top &&
                otherBox.bottom > box.bottom)
                inGroup = true;
            else if (!groupBox && overlaps(box, otherBox))
                fail(which + " runs into the control \"" + textOf(other) + "\"");
        }
        if (!inGroup)
            fail(which + " is not inside its group box");
    }
    if (labels != 3)
        fail("the dialog has " + std::to_string(labels) + " labels");
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    writeScreenPicture(saver.dialog, "dialog-" + std::to_string(dpi) + ".bmp");
    click(saver, ControlCancel);
    expectEnd(saver, 0);
}

struct Case {
    const char* name;
    void (*run)();
};
const Case cases[] = {
    {"template", checkTemplate},
    {"defaults", caseDefaults},
    {"typed-warnings", caseTypedWarnings},
    {"works-under-a-warning", caseDialogWorksUnderAWarning},
    {"select-all", caseSelectAll},
    {"select-none", caseSelectNone},
    {"rate-round-trip", caseRateRoundTrip},
    {"cancel", caseCancel},
    {"stored-beyond-the-boxes", caseStoredBeyondTheBoxes},
    {"owners", caseOwners},
    {"labels", caseLabels},
};
} // namespace

} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[2], "labels") == 0)) {
        std::printf("usage: dialog_driver Lumetra.scr CASE | dialog_driver Lumetra.scr labels [DPI]\n");
        return 2;
    }
    scrPath = argv[1];
    if (argc == 4)
        expectedDpi = std::atoi(argv[3]);
    // The screen in real pixels, as the saver (per-monitor aware) sees it.
    using SetAware = BOOL(WINAPI*)();
    if (auto setAware = reinterpret_cast<SetAware>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDPIAware"))))
        setAware();
    for (const Case& c : cases) {
        if (std::strcmp(c.name, argv[2]) == 0) {
            c.run();
            // The prefix is shared with the other cases: leave no settings behind.
            clearKey();
            return failures ? 1 : 0;
        }
    }
    std::printf("unknown case %s\n", argv[2]);
    return 2;
}
