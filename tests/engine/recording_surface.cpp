#include "recording_surface.h"

namespace lumetra {

TimerId RecordingHost::startTimer(std::uint32_t periodMs)
{
    calls.push_back("timer start " + std::to_string(periodMs));
    return nextTimerId;
}
void RecordingHost::stopTimer() { calls.push_back("timer stop"); }
bool RecordingHost::sleep(std::uint32_t ms)
{
    calls.push_back("sleep " + std::to_string(ms));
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
