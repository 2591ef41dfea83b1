#pragma once
// A surface and host that draw nothing and record every call, one line per call,
// so that tests can check what a tick did and in which order.
#include <string>
#include <vector>

#include "engine/platform.h"
#include "hosts/virtual_clock/surface_calls.h"

namespace lumetra {

// Each call as its line of text ("move 3 4", "release").
struct CallLines : CallSink {
    std::vector<std::string> calls;
    void take(const SurfaceCall& call) override { calls.push_back(callText(call)); }
};

struct RecordingSurface : CallLines, CallRecorder {
    RecordingSurface() : CallRecorder(static_cast<CallLines&>(*this)) {}
};

// Records into the same list as the surface, so that one list holds the tick's order.
struct RecordingHost : BlockingHost {
    explicit RecordingHost(std::vector<std::string>& calls) : calls(calls) {}
    std::vector<std::string>& calls;
    TimerId nextTimerId = 1;

    TimerId startTimer(std::uint32_t periodMs) override;
    void stopTimer() override;
    bool sleep(std::uint32_t ms) override;
    // After this many sleeps the host says the saver is ending.
    int sleepsBeforeClosing = -1;
    void clearWindow(Surface& surface) override;
};

// The calls whose text starts with the prefix.
std::vector<std::string> callsStartingWith(const std::vector<std::string>& calls, const std::string& prefix);

} // namespace lumetra
