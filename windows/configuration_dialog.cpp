// The configuration dialog on Win32: the dialog procedure hands every message
// that matters to the shared dialog logic, with the dialog's own controls and
// the registry key.
#include "windows/configuration_dialog.h"

#include "settings/dialog/configuration_dialog.h"
#include "windows/heap_object.h"
#include "windows/registry_key.h"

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
