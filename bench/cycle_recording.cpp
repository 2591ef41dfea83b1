#include "cycle_recording.h"

#include "engine_setup.h"

namespace lumetra {
namespace {
struct RecordingSurface final : Surface {
    CycleRecording& recording;
    explicit RecordingSurface(CycleRecording& recording) : recording(recording) {}

    void add(DrawCall::Kind kind, ColourRef colour, std::initializer_list<int> values)
    {
        DrawCall call;
        call.kind = kind;
        call.colour = colour;
        int i = 0;
        for (int value : values)
            call.v[i++] = value;
        recording.calls.push_back(call);
    }
    void selectPen(ColourRef colour) override { add(DrawCall::Pen, colour, {}); }
    void releasePen() override { add(DrawCall::Release, 0, {}); }
    void moveTo(int x, int y) override { add(DrawCall::Move, 0, {x, y}); }
    void lineTo(int x, int y) override
    {
        add(DrawCall::Line, 0, {x, y});
        ++recording.segments;
    }
    void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override
    {
        add(DrawCall::Arc, 0, {left, top, right, bottom, xStart, yStart, xEnd, yEnd});
        ++recording.arcs;
    }
    void setPixel(int x, int y, ColourRef colour) override
    {
        add(DrawCall::Pixel, colour, {x, y});
        ++recording.pixels;
    }
    void fillBackground(int left, int top, int right, int bottom) override
    {
        add(DrawCall::Fill, 0, {left, top, right, bottom});
    }
};
} // namespace

CycleRecording recordCycle(const SaverSettings& settings, int width, int height)
{
    CycleRecording recording;
    recording.width = width;
    recording.height = height;
    RecordingSurface surface(recording);
    VirtualClockHost host(settings);
    startVirtualRun(host, surface, width, height, benchSeed);
    recording.calls.clear(); // the window's first clear
    for (int tick = 0; tick < ticksPerCycle(); ++tick)
        runVirtualTick(host, surface);
    std::erase_if(recording.calls, [](const DrawCall& call) { return call.kind == DrawCall::Fill; });
    return recording;
}

namespace {
void replayCall(const DrawCall& call, Surface& surface)
{
    const int* v = call.v;
    switch (call.kind) {
    case DrawCall::Pen: surface.selectPen(call.colour); break;
    case DrawCall::Release: surface.releasePen(); break;
    case DrawCall::Move: surface.moveTo(v[0], v[1]); break;
    case DrawCall::Line: surface.lineTo(v[0], v[1]); break;
    case DrawCall::Arc: surface.arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); break;
    case DrawCall::Pixel: surface.setPixel(v[0], v[1], call.colour); break;
    case DrawCall::Fill: surface.fillBackground(v[0], v[1], v[2], v[3]); break;
    }
}
} // namespace

void replayOnto(const CycleRecording& recording, Surface& surface)
{
    for (const DrawCall& call : recording.calls)
        replayCall(call, surface);
}

std::size_t replayTickOnto(const CycleRecording& recording, std::size_t from, Surface& surface)
{
    while (from < recording.calls.size()) {
        const DrawCall& call = recording.calls[from++];
        replayCall(call, surface);
        if (call.kind == DrawCall::Release)
            break;
    }
    return from;
}

} // namespace lumetra
