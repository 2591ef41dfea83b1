#pragma once
// The drawing calls of one cycle, recorded once and replayed as often as a
// benchmark likes onto our software surface or onto the peer, so that both
// draw exactly the same segments, circles and pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/platform.h"
#include "hosts/virtual_clock/surface_calls.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

struct CycleRecording {
    std::vector<SurfaceCall> calls;
    int width = 0;
    int height = 0;
    int segments = 0; // lineTo calls
    int arcs = 0;
    int pixels = 0;
};

// One whole cycle (361 ticks from step 0) of these settings, run on the
// virtual clock at width x height; the end-of-cycle clear is left out.
CycleRecording recordCycle(const SaverSettings& settings, int width, int height);

// The calls onto a surface, in order.
void replayOnto(const CycleRecording& recording, Surface& surface);
// The calls of one tick (from a pen's selection to its release), starting at
// call from; returns where the next tick starts.
std::size_t replayTickOnto(const CycleRecording& recording, std::size_t from, Surface& surface);

} // namespace lumetra
