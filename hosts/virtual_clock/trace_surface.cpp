/*
 * Turns drawing calls and the run's own events into lines of text in one shared buffer, which goes
 * to the stream once it holds 65536 bytes, on flush() or at destruction.
 */
#include "hosts/virtual_clock/trace_surface.h"

#include <cerrno>

namespace lumetra {
namespace {
constexpr std::size_t flushThreshold = 1 << 16;
}

void TraceLines::take(const SurfaceCall& call)
{
    if (call.kind == SurfaceCall::Release)
        return;
    appendCallText(buffer, call);
    endLine();
}

void TraceLines::event(const std::string& line)
{
    buffer += line;
    endLine();
}

void TraceLines::endLine()
{
    buffer += '\n';
    if (buffer.size() >= flushThreshold)
        flush();
}

void TraceLines::flush()
{
    if (!buffer.empty() && writeError_ == 0) {
        // Cleared first, so that a failed write which sets no errno is reported as EIO.
        errno = 0;
        if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size() || std::fflush(out) != 0)
            writeError_ = errno != 0 ? errno : EIO;
    }
    buffer.clear();
}

} // namespace lumetra
