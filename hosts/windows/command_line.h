#pragma once
// The saver's command line, as the display settings and the desktop pass it.
// Pure C++ with no platform header, so that it can be tested (and fuzzed) on
// any machine.
#include <cstdint>
#include <string_view>

namespace lumetra {

enum class RunKind {
    FullScreen,     // "s": the saver over every monitor
    Preview,        // "p" or "l" and a window handle: the saver inside that window
    Configure,      // "c", or an empty command line: the settings dialog
    ChangePassword, // "a": the system keeps the password on Windows NT, nothing to do
    Invalid,        // anything else: the run ends at once with a failure
};

enum class DialogOwner {
    None,       // an empty command line: the dialog stands alone
    Foreground, // "c" without a handle: owned by the window in the foreground
    Given,      // "c:1234" or "c 1234": owned by that window
};

struct RunRequest {
    RunKind kind = RunKind::Invalid;
    // Preview: the parent window; Configure with DialogOwner::Given: the owner.
    // Handles are 32-bit numbers, also when a 64-bit system starts this 32-bit
    // program.
    std::uint32_t window = 0;
    DialogOwner owner = DialogOwner::None;
};

// Reads the command line after the program name. The first letter after any
// spaces, "-" or "/" chooses the run, in either case; a preview needs a decimal
// handle after a space or a colon, which must be a number from 1 to 4294967295
// with nothing but spaces after it.
RunRequest parseCommandLine(std::string_view arguments);

} // namespace lumetra
