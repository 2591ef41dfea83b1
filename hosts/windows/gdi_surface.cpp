/*
 * Passes drawing calls to GDI on a borrowed device context, owning just the pen that selectPen
 * makes and that lines and arcs use until releasePen.
 */
#include "hosts/windows/gdi_surface.h"

namespace lumetra {

GdiSurface::~GdiSurface()
{
    if (pen) releasePen();
}

void GdiSurface::selectPen(ColourRef colour)
{
    // Releasing first keeps keptPen the context's earlier pen, not one of ours.
    if (pen) releasePen();
    pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(colour));
    if (pen) keptPen = SelectObject(dc, pen);
}

void GdiSurface::releasePen()
{
    if (!pen) return;
    // GDI does not delete a pen still selected in a context, so the earlier one goes back first.
    if (keptPen) SelectObject(dc, keptPen);
    DeleteObject(pen);
    pen = nullptr;
    keptPen = nullptr;
}

void GdiSurface::moveTo(int x, int y) { MoveToEx(dc, x, y, nullptr); }

void GdiSurface::lineTo(int x, int y) { LineTo(dc, x, y); }

void GdiSurface::arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    // An outsized box draws nothing here as on the software surface; Wine's GDI
    // would draw stray pixels or crash.
    const long long width = static_cast<long long>(right) - left;
    const long long height = static_cast<long long>(bottom) - top;
    // Swapped edges give negative sides, hence both signs.
    if (width > surfaceMaxArcSide || -width > surfaceMaxArcSide || height > surfaceMaxArcSide ||
        -height > surfaceMaxArcSide)
        return;
    Arc(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

void GdiSurface::setPixel(int x, int y, ColourRef colour) { SetPixel(dc, x, y, static_cast<COLORREF>(colour)); }

void GdiSurface::fillBackground(int left, int top, int right, int bottom)
{
    RECT area = {left, top, right, bottom};
    // FillRect leaves out the right and bottom edges: 0 to 640 fills columns 0 to 639.
    FillRect(dc, &area, background);
}

} // namespace lumetra
