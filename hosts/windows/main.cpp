// The process entry: the command line chooses the run.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "hosts/windows/command_line.h"
#include "hosts/windows/configuration_dialog.h"
#include "hosts/windows/saver_library.h"

namespace lumetra {
namespace {
// Handles are 32-bit numbers in a 32-bit process, also on 64-bit Windows.
HWND windowFromNumber(std::uint32_t number) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(number)); }

HWND dialogOwner(const RunRequest& request)
{
    switch (request.owner) {
    case DialogOwner::Given: {
        HWND owner = windowFromNumber(request.window);
        if (IsWindow(owner)) return owner;
        return GetForegroundWindow();
    }
    case DialogOwner::Foreground:
        return GetForegroundWindow();
    case DialogOwner::None:
        break;
    }
    return nullptr;
}

// The manifest asks for version 6 of the common controls, whose buttons, edit
// boxes and labels then replace the system's own. Windows XP makes their
// window classes only for a program that registers them (without it the
// dialog may fail to open); later Windows and Wine make them on demand. An
// older comctl32, where the manifest is not read, refuses the flag and leaves
// the system's classes, which serve as well.
void registerCommonControls()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}
} // namespace

} // namespace lumetra

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    using namespace lumetra;
    const RunRequest request = parseCommandLine(commandLine ? commandLine : "");
    // Before the first window or dialog of any run.
    registerCommonControls();
    switch (request.kind) {
    case RunKind::FullScreen:
        return runSaver(instance, SaverMode::FullScreen, nullptr);
    case RunKind::Preview:
        return runSaver(instance, SaverMode::Preview, windowFromNumber(request.window));
    case RunKind::Configure:
        return runConfigurationDialog(dialogOwner(request));
    case RunKind::ChangePassword:
        // The Windows NT family keeps the screen-saver password itself.
        return 0;
    case RunKind::Invalid:
        break;
    }
    return 1;
}
