// lumetra_live_probe: the live saver as `lumetra run` starts it, for the live
// saver's suites and benchmarks, watched through its observer:
//   --exit-after-ticks N   end after N ticks, once their hold and clear are done
//   --screenshot FILE      then save what the window shows (needs --exit-after-ticks),
//                          read back from the X server over a connection of its own
//   --event-log FILE       a line per event: ready, settings, tick, size, put, fill, hold, end
//   --rectangle-cost N     what a rectangle put costs, in pixels, instead of the saver's own
//                          figure (the benchmarks sweep it)
// Every other argument goes to the tool's own command line, so the run is
// configured exactly as the shipped program configures it.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/live/live_observer.h"
#include "settings/record/number_text.h"
#include "tool/live_command.h"
#include "tool/tool_command_line.h"
#include "hosts/x11/live_saver.h"
#include "settings/record/saver_settings.h"
#include "window_shot.h"

namespace lumetra {
namespace {
int usage(const std::string& message)
{
    std::fprintf(stderr, "lumetra_live_probe: %s\n", message.c_str());
    return toolUsageError;
}

class Probe final : public LiveObserver {
public:
    Probe(const SaverSettings& settings, std::string displayName) : settings_(settings), displayName_(std::move(displayName)) {}

    bool exitAfterTicks = false;
    std::uint64_t tickLimit = 0;
    std::string screenshotPath;
    std::FILE* log = nullptr;
    bool screenshotFailed = false;
    long putCost = -1; // -1: the saver's own

    void ready(unsigned long window, int width, int height) override
    {
        window_ = window;
        line("ready 0x%lx %dx%d %s", window, width, height, pixelPath_);
        if (!log)
            return;
        // The settings the run draws with, as the numbers a save would store.
        std::fputs("settings", log);
        for (StoredValue value : storedValuesInLoadOrder)
            std::fprintf(log, " %s=%u", storedValueName(value), storedNumberOf(settings_, value));
        std::fputc('\n', log);
        std::fflush(log);
    }
    void pixelPath(PixelPath path) override
    {
        pixelPath_ = path == PixelPath::PlainCopy      ? "plain copy"
                     : path == PixelPath::SharedCopy   ? "shm copy"
                     : path == PixelPath::SharedDirect ? "shm direct"
                                                       : "none";
    }
    void resized(int width, int height) override
    {
        line("size %d %d after %llu ticks, %s", width, height, static_cast<unsigned long long>(ticks_), pixelPath_);
    }
    void sizeRefused(int width, int height) override { line("size %d %d refused: not enough memory", width, height); }
    void ticked(std::uint64_t ticksSoFar) override
    {
        ticks_ = ticksSoFar;
        line("tick %llu", static_cast<unsigned long long>(ticksSoFar));
    }
    void held(std::uint64_t ms) override { line("hold %llu", static_cast<unsigned long long>(ms)); }
    void presented(const char* what, const DamageRect& r) override
    {
        line("%s %d %d %d %d", what, r.left, r.top, r.right, r.bottom);
    }
    long rectangleCost(long saversOwn) override { return putCost >= 0 ? putCost : saversOwn; }
    std::uint64_t ticksLeft() override
    {
        if (!exitAfterTicks)
            return UINT64_MAX;
        return ticks_ >= tickLimit ? 0 : tickLimit - ticks_;
    }
    void ended(const char* reason) override
    {
        const bool limitReached = exitAfterTicks && ticks_ >= tickLimit;
        line("end %s", limitReached ? "tick limit" : reason);
        // At the tick limit the saver has had the server do everything it
        // sent, and its window still stands.
        if (limitReached && !screenshotPath.empty()) {
            std::string error;
            if (!saveWindowShot(displayName_.empty() ? nullptr : displayName_.c_str(), window_, screenshotPath, error)) {
                std::fprintf(stderr, "lumetra_live_probe: %s: %s\n", screenshotPath.c_str(), error.c_str());
                screenshotFailed = true;
            }
        }
    }

private:
    void line(const char* format, ...)
    {
        if (!log)
            return;
        va_list args;
        va_start(args, format);
        std::vfprintf(log, format, args);
        va_end(args);
        std::fputc('\n', log);
        std::fflush(log);
    }

    SaverSettings settings_;
    std::string displayName_;
    const char* pixelPath_ = "none";
    unsigned long window_ = 0;
    std::uint64_t ticks_ = 0;
};
} // namespace
} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    bool exitAfterTicks = false;
    std::uint64_t tickLimit = 0;
    std::string screenshotPath, eventLogPath;
    std::uint64_t putCost = 0;
    bool putCostGiven = false;
    std::vector<const char*> toolArguments{argc > 0 ? argv[0] : "lumetra"};
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool takesValue = word == "--exit-after-ticks" || word == "--screenshot" || word == "--event-log" ||
                                word == "--rectangle-cost";
        if (!takesValue) {
            toolArguments.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc)
            return usage(word + " needs a value");
        const std::string value = argv[++i];
        if (word == "--exit-after-ticks") {
            if (!readNumberText(value, tickLimit))
                return usage("--exit-after-ticks " + value + ": expected a number of ticks from 0");
            exitAfterTicks = true;
        } else if (word == "--rectangle-cost") {
            if (!readNumberText(value, putCost) || putCost > (1u << 30))
                return usage("--rectangle-cost " + value + ": expected a number of pixels from 0 to 2^30");
            putCostGiven = true;
        } else if (word == "--screenshot") {
            screenshotPath = value;
        } else {
            eventLogPath = value;
        }
    }
    if (!screenshotPath.empty() && !exitAfterTicks)
        return usage("--screenshot needs --exit-after-ticks");

    const ToolCommandLine line =
        parseToolCommandLine(static_cast<int>(toolArguments.size()), toolArguments.data());
    if (line.command == ToolCommand::None) {
        std::fputs(line.output.c_str(), stdout);
        if (!line.error.empty())
            return usage(line.error);
        return line.exitStatus;
    }
    if (line.command != ToolCommand::Run)
        return usage("runs the live saver only (lumetra run)");

    LiveRun run;
    SaverSettings settings;
    std::string error;
    if (!prepareLiveRun(line.options, line.live, run, settings, error)) {
        std::fprintf(stderr, "lumetra: %s\n", error.c_str());
        return toolUsageError;
    }
    Probe probe(settings, run.displayName);
    probe.exitAfterTicks = exitAfterTicks;
    probe.tickLimit = tickLimit;
    probe.screenshotPath = screenshotPath;
    if (putCostGiven)
        probe.putCost = static_cast<long>(putCost);
    if (!eventLogPath.empty()) {
        probe.log = std::fopen(eventLogPath.c_str(), "w");
        if (!probe.log)
            std::fprintf(stderr, "lumetra_live_probe: %s: the event log cannot be written\n", eventLogPath.c_str());
    }
    int status = runLiveSaver(run, settings, &probe);
    if (probe.screenshotFailed && status == liveRunEnded)
        status = liveRunFailed;
    if (probe.log)
        std::fclose(probe.log);
    return status;
}
