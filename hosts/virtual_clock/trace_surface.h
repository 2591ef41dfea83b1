#pragma once
// The trace: each drawing call as one line of text (a pen's release writes
// none), with the run's own lines between them, written to a stream.
#include <cstdio>
#include <string>

#include "hosts/virtual_clock/surface_calls.h"

namespace lumetra {

// The trace's lines, buffered and written to the stream.
class TraceLines : public CallSink {
public:
    explicit TraceLines(std::FILE* out) : out(out) {}
    ~TraceLines() override { flush(); }

    // A line of the run's own ("tick 5", "timer stop").
    void event(const std::string& line);
    // Writes what is buffered. Once a write has failed, nothing more is
    // written and failed() holds; writeError() is its errno.
    void flush();
    bool failed() const { return writeError_ != 0; }
    int writeError() const { return writeError_; }

    void take(const SurfaceCall& call) override;

private:
    void endLine();

    std::FILE* out;
    std::string buffer;
    int writeError_ = 0;
};

// The surface whose calls go into the trace.
struct TraceSurface : TraceLines, CallRecorder {
    explicit TraceSurface(std::FILE* out) : TraceLines(out), CallRecorder(static_cast<TraceLines&>(*this)) {}
};

} // namespace lumetra
