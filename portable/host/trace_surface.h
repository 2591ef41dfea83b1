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
    void flush();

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
};

} // namespace lumetra
