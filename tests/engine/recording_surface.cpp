#include "recording_surface.h"


namespace lumetra {
namespace {
std::string join(std::initializer_list<long long> numbers, const char* name)
{
    std::string text = name;
    for (long long number : numbers)
        text += " " + std::to_string(number);
    return text;
}
} // namespace

void RecordingSurface::selectPen(ColourRef colour)
{
    calls.push_back(join({redOf(colour), greenOf(colour), blueOf(colour)}, "pen"));
}
void RecordingSurface::releasePen() { calls.push_back("release"); }
void RecordingSurface::moveTo(int x, int y) { calls.push_back(join({x, y}, "move")); }
void RecordingSurface::lineTo(int x, int y) { calls.push_back(join({x, y}, "line")); }
void RecordingSurface::arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    calls.push_back(join({left, top, right, bottom, xStart, yStart, xEnd, yEnd}, "arc"));
}
void RecordingSurface::setPixel(int x, int y, ColourRef colour)
{
    calls.push_back(join({x, y, redOf(colour), greenOf(colour), blueOf(colour)}, "pixel"));
}
void RecordingSurface::fillBackground(int left, int top, int right, int bottom)
{
    calls.push_back(join({left, top, right, bottom}, "clear"));
}

TimerId RecordingHost::startTimer(std::uint32_t periodMs)
{
    calls.push_back(join({periodMs}, "timer start"));
    return nextTimerId;
}
void RecordingHost::stopTimer() { calls.push_back("timer stop"); }
bool RecordingHost::sleep(std::uint32_t ms)
{
    calls.push_back(join({ms}, "sleep"));
    if (sleepsBeforeClosing < 0)
        return true;
    return sleepsBeforeClosing-- > 0;
}
void RecordingHost::clearWindow(Surface&) { calls.push_back("erase"); }

std::vector<std::string> callsStartingWith(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> matching;
    for (const std::string& call : calls) {
        if (call.rfind(prefix, 0) == 0)
            matching.push_back(call);
    }
    return matching;
}

} // namespace lumetra
