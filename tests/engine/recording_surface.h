#pragma once
// A surface and host that draw nothing and record every call, one line per call,
// so that tests can check what a tick did and in which order.
#include <string>
#include <vector>

#include "engine/platform.h"

namespace lumetra {

struct RecordingSurface : Surface {
    std::vector<std::string> calls;

    void selectPen(ColourRef colour) override;
    void releasePen() override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    void setPixel(int x, int y, ColourRef colour) override;
    void fillBackground(int left, int top, int right, int bottom) override;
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
