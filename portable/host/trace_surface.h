#pragma once
// A surface that writes each drawing call as one line of the trace, and passes
// it on to another surface when one is given.
#include <cstdio>
#include <string>

#include "engine/platform.h"

namespace lumetra {

struct TraceSurface : Surface {
    explicit TraceSurface(std::FILE* out, Surface* next = nullptr) : out(out), next(next) {}
    ~TraceSurface() override { flush(); }

    // A line of the run's own ("tick 5", "timer stop").
    void event(const std::string& line);
    // Writes what is buffered. Once a write has failed, nothing more is
    // written and failed() holds; writeError() is its errno.
    void flush();
    bool failed() const { return writeError_ != 0; }
    int writeError() const { return writeError_; }

    void selectPen(ColourRef colour) override;
    void releasePen() override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    void setPixel(int x, int y, ColourRef colour) override;
    void fillBackground(int left, int top, int right, int bottom) override;

private:
    void write(const char* name, std::initializer_list<long long> numbers);

    std::FILE* out;
    Surface* next;
    std::string buffer;
    int writeError_ = 0;
};

} // namespace lumetra
