// lumetra: the saver on Linux. `run` (the default) is the live saver on X11;
// `render` writes the finished figure as a PNG and `trace` prints every drawing
// and timer event of a headless run; `settings` shows the stored settings as the
// saver would load them, and `config` changes them as the dialog does.
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "tool/config_command.h"
#include "tool/live_command.h"
#include "tool/headless_commands.h"
#include "tool/tool_command_line.h"

namespace {
// Standard input, output and error open before anything else is: a closed one
// would be the next file opened (the settings lock, the picture, the X
// connection), and its messages would go there. A closed one is opened on
// /dev/null, as a daemon's or XScreenSaver's launcher does.
// Returns whether standard output was closed.
bool openStandardStreams()
{
    bool outputClosed = false;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        outputClosed = outputClosed || fd == STDOUT_FILENO;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // The lowest free descriptor is the closed one; anything else is no use.
        if (opened >= 0 && opened != fd)
            ::close(opened);
    }
    return outputClosed;
}
} // namespace

int main(int argc, char** argv)
{
    using namespace lumetra;
    const bool outputClosed = openStandardStreams();
    const ToolCommandLine line = parseToolCommandLine(argc, argv);
    // A command whose output is standard output fails on a closed one, as its
    // first write would have, rather than writing into /dev/null.
    const bool writesOutput =
        line.command == ToolCommand::Trace || (line.command == ToolCommand::Render && line.outPath == "-");
    if (outputClosed && writesOutput) {
        std::fprintf(stderr, "lumetra: standard output: %s\n", std::strerror(EBADF));
        return 1;
    }
    try {
        switch (line.command) {
        case ToolCommand::Render: return renderCommand(line.options, line.outPath);
        case ToolCommand::Trace: return traceCommand(line.options);
        case ToolCommand::Settings: return settingsCommand(line.options);
        case ToolCommand::Config: return configCommand(line.config);
        case ToolCommand::Run: return runCommand(line.options, line.live);
        case ToolCommand::XScreenSaver: return xscreensaverCommand(line.xscreensaver);
        case ToolCommand::None: break;
        }
    } catch (const std::bad_alloc&) {
        // A window larger than the memory the process may have (a limit, a
        // small machine): said, not an abort. A file being written is left
        // as it was, as for any failed write.
        const std::uint64_t bytes = std::uint64_t{4} * line.options.width * line.options.height;
        std::fprintf(stderr, "lumetra: not enough memory for the run (its window of %dx%d alone takes %llu MiB)\n",
                     line.options.width, line.options.height, static_cast<unsigned long long>(bytes >> 20));
        return 1;
    }
    if (!line.output.empty())
        std::fputs(line.output.c_str(), stdout);
    if (!line.error.empty() && line.commandName.empty())
        std::fprintf(stderr, "lumetra: %s\nRun 'lumetra --help' for the commands and their options.\n",
                     line.error.c_str());
    else if (!line.error.empty())
        std::fprintf(stderr, "lumetra: %s\nRun 'lumetra %s --help' for its options.\n", line.error.c_str(),
                     line.commandName.c_str());
    return line.exitStatus;
}
