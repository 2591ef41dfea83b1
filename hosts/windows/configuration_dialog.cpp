// The configuration dialog on Win32: the dialog procedure hands every message
// that matters to the shared dialog logic, with the dialog's own controls and
// the registry key.
#include "hosts/windows/configuration_dialog.h"

#include "settings/dialog/configuration_dialog.h"
#include "hosts/windows/heap_object.h"
#include "hosts/windows/registry_key.h"

namespace lumetra {
namespace {
class DialogWindowControls : public DialogControls {
public:
    explicit DialogWindowControls(HWND dialog) : dialog(dialog) {}

    void setChecked(int id, bool checked) override
    {
        CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
    }
    bool isChecked(int id) override { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    bool readNumber(int id, std::int32_t& number) override
    {
        BOOL isNumber = FALSE;
        const UINT value = GetDlgItemInt(dialog, id, &isNumber, TRUE);
        number = static_cast<std::int32_t>(value);
        return isNumber != FALSE;
    }
    // The edit box sends EN_CHANGE from inside this call, which brings the
    // dialog procedure back to check the box.
    void writeNumber(int id, std::int64_t number) override
    {
        SetDlgItemInt(dialog, id, static_cast<UINT>(number), number < 0);
    }
    // Owned by no window, so the dialog stays usable while the warning is up.
    void showWarning(const char* text, const char* caption) override
    {
        MessageBoxA(nullptr, text, caption, MB_ICONWARNING | MB_OK);
    }

private:
    HWND dialog;
};

// ---- labels that show their whole text ---------------------------------------

// Room beside a label, in dialog units: from the inner edge of its group box,
// and up to its edit box.
constexpr int groupMarginUnits = 3;
constexpr int editGapUnits = 2;

bool isClass(HWND window, const char* name)
{
    char className[16] = {};
    return GetClassNameA(window, className, sizeof className) && lstrcmpiA(className, name) == 0;
}

RECT rectInDialog(HWND dialog, HWND control)
{
    RECT box = {};
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    return box;
}

// How far a label may reach: left to its group box's inner edge, right to
// the edit box on its line (or its own right edge when there is none).
void labelRoom(HWND dialog, const RECT& label, int& leftmost, int& rightmost)
{
    RECT units = {groupMarginUnits, 0, editGapUnits, 0};
    MapDialogRect(dialog, &units);
    leftmost = label.left;
    rightmost = label.right;
    for (HWND other = GetWindow(dialog, GW_CHILD); other; other = GetWindow(other, GW_HWNDNEXT)) {
        const RECT box = rectInDialog(dialog, other);
        const LONG style = GetWindowLongA(other, GWL_STYLE);
        if (isClass(other, "Button") && (style & BS_TYPEMASK) == BS_GROUPBOX && box.left <= label.left &&
            box.right >= label.right && box.top <= label.top && box.bottom >= label.bottom) {
            const int inner = box.left + units.left;
            if (inner < leftmost) leftmost = inner;
        } else if (isClass(other, "Edit") && box.top < label.bottom && box.bottom > label.top &&
                   box.left >= label.right) {
            const int beforeEdit = box.left - units.right;
            if (beforeEdit > rightmost) rightmost = beforeEdit;
        }
    }
}

// The template's label widths fit their text at 96 DPI, but a font's width
// does not grow in step with the dialog units: at 120 and 144 DPI "Object
// Size (%) :" needed more than its 50 units, wrapped, and lost its second
// line. A label too narrow for its text grows to the left, into the free room
// of its group box (its colon stays by the edit box), then to the right up
// to the edit box; a text wider still stays on one line, cut at its end.
// Every other control keeps the template's place and size.
void fitLabels(HWND dialog)
{
    HDC dc = GetDC(dialog);
    if (!dc) return;
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
    for (HWND label = GetWindow(dialog, GW_CHILD); label; label = GetWindow(label, GW_HWNDNEXT)) {
        if (!isClass(label, "Static")) continue;
        char text[64];
        const int length = GetWindowTextA(label, text, sizeof text);
        SIZE extent;
        if (length <= 0 || !GetTextExtentPoint32A(dc, text, length, &extent)) continue;
        const RECT box = rectInDialog(dialog, label);
        if (extent.cx <= box.right - box.left) continue;
        int leftmost = 0, rightmost = 0;
        labelRoom(dialog, box, leftmost, rightmost);
        const int left = box.right - extent.cx > leftmost ? box.right - extent.cx : leftmost;
        int right = left + extent.cx < rightmost ? left + extent.cx : rightmost;
        if (right < box.right) right = box.right;
        SetWindowPos(label, nullptr, left, box.top, right - left, box.bottom - box.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (right - left < extent.cx) {
            const LONG style = GetWindowLongA(label, GWL_STYLE);
            SetWindowLongA(label, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_LEFTNOWORDWRAP);
        }
    }
    SelectObject(dc, oldFont);
    ReleaseDC(dialog, dc);
}

// What one open dialog keeps (its DWLP_USER), from WM_INITDIALOG until it is
// destroyed: the dialog's logic with its copy of the settings, its controls
// and the registry key it saves through.
struct DialogSession {
    explicit DialogSession(HWND dialog) : controls(dialog), logic(controls, key) {}
    DialogWindowControls controls;
    RegistryKey key;
    ConfigurationDialog logic;
};
} // namespace

BOOL WINAPI RegisterDialogClasses(HANDLE) { return TRUE; }

BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // Kept before the dialog opens: writing the number boxes brings their
        // notifications here at once.
        auto* session = newOnHeap<DialogSession>(dialog);
        if (!session) {
            EndDialog(dialog, 0); // no memory for the dialog: it ends as a Cancel would
            return TRUE;
        }
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
        fitLabels(dialog);
        session->logic.open();
        return TRUE; // the dialog manager sets the default focus
    }
    auto* session = reinterpret_cast<DialogSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!session)
        return FALSE;
    switch (message) {
    case WM_DESTROY:
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        deleteOnHeap(session);
        return FALSE;
    case WM_COMMAND:
        // The control id only: every notification of an edit box runs its
        // check, whatever it reports.
        switch (session->logic.command(LOWORD(wParam))) {
        case DialogEnd::Ok:
            EndDialog(dialog, 1);
            return TRUE;
        case DialogEnd::Cancel:
            EndDialog(dialog, 0);
            return TRUE;
        case DialogEnd::StillOpen:
            break;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

int runConfigurationDialog(HWND owner)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!RegisterDialogClasses(instance))
        return 0;
    const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(configurationDialogTemplate), owner,
                                           reinterpret_cast<DLGPROC>(ScreenSaverConfigureDialog), 0);
    return result == 1 ? 1 : 0;
}

} // namespace lumetra
