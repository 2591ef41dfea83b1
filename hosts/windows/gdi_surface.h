#pragma once
// The engine's Surface over a GDI device context: the saver window's own
// context during a tick, or the one that WM_ERASEBKGND hands over.
#include <windows.h>

#include "engine/platform.h"

namespace lumetra {

struct GdiSurface final : Surface {
    GdiSurface(HDC dc, HBRUSH background) : dc(dc), background(background) {}
    // A pen still selected when the tick ends is released with the surface, so
    // no pen outlives its tick.
    ~GdiSurface() override;

    void selectPen(ColourRef colour) override;
    void releasePen() override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
             int yEnd) override;
    void setPixel(int x, int y, ColourRef colour) override;
    void fillBackground(int left, int top, int right, int bottom) override;

    HDC dc;
    HBRUSH background;
    HPEN pen = nullptr;
    HGDIOBJ keptPen = nullptr;
};

} // namespace lumetra
