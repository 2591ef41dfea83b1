// lumetra_wayland_probe: the live saver on Wayland as `lumetra run --wayland`
// starts it, for the Wayland suites and benchmarks, with what only they may ask
// of a run:
//   --stop-after-ticks N   each output draws N ticks (and the hold and clear
//                          they end in), then every screen stands still until
//                          the run is ended, so that it can be captured
//   --event-log FILE       a line per event: output, resized, gone, input,
//                          still, end
// Every other argument goes to the tool's own command line.
#include <cstdio>
#include <string>
#include <vector>

#include "settings/record/number_text.h"
#include "tool/live_command.h"
#include "tool/tool_command_line.h"
#include "hosts/wayland/wayland_saver.h"

namespace lumetra {
namespace {
int usage(const std::string& message)
{
    std::fprintf(stderr, "lumetra_wayland_probe: %s\n", message.c_str());
    return toolUsageError;
}

struct ProbeObserver final : WaylandObserver {
    bool limited = false;
    std::uint64_t tickLimit = 0;
    std::FILE* log = nullptr;

    void line(const char* format, auto... values)
    {
        if (!log)
            return;
        std::fprintf(log, format, values...);
        std::fputc('\n', log);
        std::fflush(log);
    }
    void outputShown(int index, const char* name, int width, int height, int scale120, std::uint32_t seed) override
    {
        line("output %d %s %dx%d scale %d seed %u", index, *name ? name : "-", width, height, scale120, seed);
    }
    void outputResized(int index, int width, int height, int scale120) override
    {
        line("resized %d %dx%d scale %d", index, width, height, scale120);
    }
    void outputGone(int index) override { line("gone %d", index); }
    std::uint64_t outputTicksLeft(int, std::uint64_t ticksSoFar) override
    {
        if (!limited)
            return UINT64_MAX;
        return ticksSoFar < tickLimit ? tickLimit - ticksSoFar : 0;
    }
    bool stopped() override
    {
        line("still");
        return false; // the screens stand until the suite has read them and ends the run
    }
    void input(const char* what) override { line("input %s", what); }
    void ended(const char* reason) override { line("end %s", reason); }
};
} // namespace
} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    ProbeObserver observer;
    std::string logPath;
    std::vector<const char*> toolArguments{argc > 0 ? argv[0] : "lumetra", "run", "--wayland"};
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word != "--stop-after-ticks" && word != "--event-log") {
            toolArguments.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc)
            return usage(word + " needs a value");
        const std::string value = argv[++i];
        if (word == "--stop-after-ticks") {
            if (!readNumberText(value, observer.tickLimit))
                return usage("--stop-after-ticks " + value + ": expected a number of ticks from 0");
            observer.limited = true;
        } else {
            logPath = value;
        }
    }
    if (!logPath.empty()) {
        observer.log = std::fopen(logPath.c_str(), "w");
        if (!observer.log)
            return usage(logPath + ": the event log cannot be written");
    }
    const ToolCommandLine line =
        parseToolCommandLine(static_cast<int>(toolArguments.size()), toolArguments.data());
    if (line.command != ToolCommand::Run) {
        std::fputs(line.output.c_str(), stdout);
        return line.error.empty() ? line.exitStatus : usage(line.error);
    }
    WaylandRun run;
    SaverSettings settings;
    std::string error;
    if (!prepareWaylandRun(line.options, line.live, run, settings, error)) {
        std::fprintf(stderr, "lumetra: %s\n", error.c_str());
        return toolUsageError;
    }
    const int status = runWaylandSaver(run, settings, &observer);
    if (observer.log)
        std::fclose(observer.log);
    return status;
}
