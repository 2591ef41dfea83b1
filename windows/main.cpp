// The process entry: the command line chooses the run.
#include <windows.h>

#include <cstdint>

#include "windows/command_line.h"
#include "windows/configuration_dialog.h"
#include "windows/saver_library.h"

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
} // namespace

} // namespace lumetra

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    using namespace lumetra;
    const RunRequest request = parseCommandLine(commandLine ? commandLine : "");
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
