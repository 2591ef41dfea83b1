#pragma once
// The engine's drawing calls as small records: a surface that turns each call
// into one and hands it to a sink (the trace's lines, a list to replay), the
// text of a call as the trace writes it, and the replay of a call onto any
// surface.
#include <cstdint>
#include <string>

#include "engine/platform.h"

namespace lumetra {

// One Surface call with its arguments.
struct SurfaceCall {
    enum Kind : std::uint8_t { Pen, Release, Move, Line, Arc, Pixel, Fill };
    Kind kind = Pen;
    ColourRef colour = 0; // Pen and Pixel
    int v[8] = {};        // the call's coordinates in the Surface's order
};

// Where a recording surface hands its calls.
struct CallSink {
    virtual ~CallSink() = default;
    virtual void take(const SurfaceCall& call) = 0;
};

// A surface that draws nothing: each call becomes a SurfaceCall for the sink.
class CallRecorder : public Surface {
public:
    explicit CallRecorder(CallSink& sink) : sink_(sink) {}

    void selectPen(ColourRef colour) override;
    void releasePen() override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    void setPixel(int x, int y, ColourRef colour) override;
    void fillBackground(int left, int top, int right, int bottom) override;

private:
    CallSink& sink_;
};

// Appends the call as one line of text without its newline: its name, its
// coordinates, then the colour's red, green and blue ("move 3 4",
// "pixel 3 4 255 0 0", "pen 255 0 0", "release", "clear 0 0 800 600").
void appendCallText(std::string& text, const SurfaceCall& call);
std::string callText(const SurfaceCall& call);

// Makes the call on the surface.
void replayCall(const SurfaceCall& call, Surface& surface);

} // namespace lumetra
