// The Windows saver's command line, as the display settings, the desktop or
// anyone else may start it: any bytes after the program name.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "hosts/windows/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumetra;
    const std::string_view arguments(reinterpret_cast<const char*>(data), size);
    const RunRequest request = parseCommandLine(arguments);
    switch (request.kind) {
    case RunKind::Preview:
        // A preview always has a window to draw in.
        FUZZ_CHECK(request.window != 0);
        break;
    case RunKind::Configure:
        FUZZ_CHECK((request.owner == DialogOwner::Given) == (request.window != 0));
        break;
    case RunKind::FullScreen:
    case RunKind::ChangePassword:
    case RunKind::Invalid:
        FUZZ_CHECK(request.window == 0);
        break;
    }
    // The same text parses the same way every time: nothing is kept between runs.
    const RunRequest again = parseCommandLine(arguments);
    FUZZ_CHECK(again.kind == request.kind && again.window == request.window && again.owner == request.owner);
    return 0;
}
