#include "cycle_recording.h"

#include <algorithm>

#include "engine_setup.h"

namespace lumetra {
namespace {
struct CallList final : CallSink {
    std::vector<SurfaceCall>& calls;
    explicit CallList(std::vector<SurfaceCall>& calls) : calls(calls) {}
    void take(const SurfaceCall& call) override { calls.push_back(call); }
};

int countOf(const CycleRecording& recording, SurfaceCall::Kind kind)
{
    return static_cast<int>(std::ranges::count(recording.calls, kind, &SurfaceCall::kind));
}
} // namespace

CycleRecording recordCycle(const SaverSettings& settings, int width, int height)
{
    CycleRecording recording;
    recording.width = width;
    recording.height = height;
    CallList list(recording.calls);
    CallRecorder surface(list);
    VirtualClockHost host(settings);
    startVirtualRun(host, surface, width, height, benchSeed);
    recording.calls.clear(); // the window's first clear
    for (int tick = 0; tick < ticksPerCycle(); ++tick)
        runVirtualTick(host, surface);
    std::erase_if(recording.calls, [](const SurfaceCall& call) { return call.kind == SurfaceCall::Fill; });
    recording.segments = countOf(recording, SurfaceCall::Line);
    recording.arcs = countOf(recording, SurfaceCall::Arc);
    recording.pixels = countOf(recording, SurfaceCall::Pixel);
    return recording;
}

void replayOnto(const CycleRecording& recording, Surface& surface)
{
    for (const SurfaceCall& call : recording.calls)
        replayCall(call, surface);
}

std::size_t replayTickOnto(const CycleRecording& recording, std::size_t from, Surface& surface)
{
    while (from < recording.calls.size()) {
        const SurfaceCall& call = recording.calls[from++];
        replayCall(call, surface);
        if (call.kind == SurfaceCall::Release)
            break;
    }
    return from;
}

} // namespace lumetra
