// The recorder of drawing calls: what it records replays to the very picture
// the engine draws directly, and each call's text is the trace's line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/virtual_clock/surface_calls.h"
#include "hosts/virtual_clock/virtual_clock_host.h"
#include "surface/software_surface.h"
#include "settings/record/choice_bits.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
// Stores a copy of each call in arrival order, so a test can replay or compare the calls after the
// run that made them has ended.
struct CallList final : CallSink {
    std::vector<SurfaceCall> calls;
    void take(const SurfaceCall& call) override { calls.push_back(call); }
};

// Takes the base Surface, so a recorder and a real picture go through the same steps. Size and
// last argument are fixed, so two runs with equal settings differ only in what they draw on.
void run(const SaverSettings& settings, Surface& window, int ticks)
{
    VirtualClockHost host(settings);
    startVirtualRun(host, window, 160, 120, 31);
    for (int tick = 0; tick < ticks; ++tick)
        runVirtualTick(host, window);
}

std::vector<std::uint32_t> picture(const SoftwareSurface& surface)
{
    // Two pointers cannot be pixel values, so the braces pick the vector's range constructor and
    // copy 160 * 120 = 19200 pixels. The cast makes the product a size_t.
    return {surface.pixels(), surface.pixels() + static_cast<std::size_t>(surface.width()) * surface.height()};
}

TEST(SurfaceCalls, ARecordedRunReplaysToTheSamePictureAndCalls)
{
    SaverSettings outlines;
    outlines.objectShape = ShapeAll;
    outlines.objectRotation = RotateAll;
    outlines.zoomOption = ZoomAll;
    outlines.endDelay = 0;
    SaverSettings trails = outlines;
    trails.joinTheDots = 1;
    SaverSettings path = outlines; // the path itself, in pixels
    path.radiusFactor = 0.0;
    for (const SaverSettings& settings : {outlines, trails, path}) {
        const int ticks = 3 * 361 + 100; // past two clears
        CallList recorded;
        CallRecorder recorder(recorded);
        run(settings, recorder, ticks);
        // With nothing recorded, the comparison of calls below would pass without checking
        // anything.
        ASSERT_FALSE(recorded.calls.empty());

        SoftwareSurface direct(160, 120);
        run(settings, direct, ticks);
        SoftwareSurface replayed(160, 120);
        CallList again;
        CallRecorder rerecorder(again);
        // Each call goes two ways: onto a blank surface to test the picture, and into a second
        // recorder to test that replaying keeps its text.
        for (const SurfaceCall& call : recorded.calls) {
            replayCall(call, replayed);
            replayCall(call, rerecorder);
        }
        EXPECT_EQ(picture(replayed), picture(direct)) << settings.joinTheDots << " " << settings.radiusFactor;
        // The loop indexes both lists with one counter, so unequal lengths must stop the test
        // here.
        ASSERT_EQ(again.calls.size(), recorded.calls.size());
        for (std::size_t i = 0; i < again.calls.size(); ++i)
            ASSERT_EQ(callText(again.calls[i]), callText(recorded.calls[i])) << i;
    }
}

TEST(SurfaceCalls, EachCallIsItsNameTheCoordinatesThenTheColour)
{
    CallList list;
    CallRecorder recorder(list);
    recorder.selectPen(makeColour(1, 2, 255));
    recorder.moveTo(-3, 4);
    // The two ends of a 32-bit int. The lowest is written as a subtraction because 2147483648 does
    // not fit an int before the minus is applied.
    recorder.lineTo(2147483647, -2147483647 - 1);
    recorder.arc(1, 2, 3, 4, 5, 6, 7, 8);
    recorder.setPixel(9, 10, makeColour(11, 12, 13));
    recorder.fillBackground(0, 0, 800, 600);
    recorder.releasePen();
    std::vector<std::string> lines;
    for (const SurfaceCall& call : list.calls)
        lines.push_back(callText(call));
    EXPECT_EQ(lines, (std::vector<std::string>{"pen 1 2 255", "move -3 4", "line 2147483647 -2147483648",
                                               "arc 1 2 3 4 5 6 7 8", "pixel 9 10 11 12 13",
                                               "clear 0 0 800 600", "release"}));
}

} // namespace
} // namespace lumetra
