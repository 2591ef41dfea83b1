#include "cairo_surface.h"

namespace lumetra {
namespace {
constexpr double half = 0.5; // from a pixel's corner to its centre
}

CairoSurface::CairoSurface(int width, int height)
{
    image_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cr_ = cairo_create(image_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_paint(cr_);
}

CairoSurface::~CairoSurface()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(image_);
}

const std::uint32_t* CairoSurface::pixels()
{
    strokePending();
    cairo_surface_flush(image_);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image_));
}

int CairoSurface::stride() const { return cairo_image_surface_get_stride(image_) / 4; }

void CairoSurface::setColour(ColourRef colour)
{
    cairo_set_source_rgb(cr_, redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0);
}

void CairoSurface::strokePending()
{
    if (!pathOpen_)
        return;
    cairo_stroke(cr_);
    pathOpen_ = false;
}

void CairoSurface::selectPen(ColourRef colour)
{
    strokePending();
    keptPen_ = pen_;
    pen_ = colour;
    setColour(colour);
}

void CairoSurface::releasePen()
{
    strokePending();
    pen_ = keptPen_;
    setColour(pen_);
}

void CairoSurface::moveTo(int x, int y)
{
    currentX_ = x;
    currentY_ = y;
    if (pathOpen_)
        cairo_move_to(cr_, x + half, y + half);
}

void CairoSurface::lineTo(int x, int y)
{
    // A stroke ends Cairo's path and its current point; ours carries on.
    if (!pathOpen_ || !cairo_has_current_point(cr_))
        cairo_move_to(cr_, currentX_ + half, currentY_ + half);
    cairo_line_to(cr_, x + half, y + half);
    pathOpen_ = true;
    currentX_ = x;
    currentY_ = y;
}

void CairoSurface::arc(int left, int top, int right, int bottom, int, int, int, int)
{
    if (right == left || bottom == top)
        return;
    // The box's outer pixels have their centres half a pixel inside it.
    const double radiusX = (right > left ? right - left : left - right) / 2.0 - half;
    const double radiusY = (bottom > top ? bottom - top : top - bottom) / 2.0 - half;
    const double centreX = (left + right) / 2.0;
    const double centreY = (top + bottom) / 2.0;
    cairo_new_sub_path(cr_);
    if (radiusX == radiusY) {
        cairo_arc(cr_, centreX, centreY, radiusX, 0, 2 * 3.14159265358979323846);
    } else {
        cairo_save(cr_);
        cairo_translate(cr_, centreX, centreY);
        cairo_scale(cr_, radiusX > 0 ? radiusX : 1e-3, radiusY > 0 ? radiusY : 1e-3);
        cairo_arc(cr_, 0, 0, 1, 0, 2 * 3.14159265358979323846);
        cairo_restore(cr_);
    }
    cairo_new_sub_path(cr_); // the current position stays where it was, as with GDI's Arc
    pathOpen_ = true;
}

void CairoSurface::setPixel(int x, int y, ColourRef colour)
{
    strokePending();
    setColour(colour);
    cairo_rectangle(cr_, x, y, 1, 1);
    cairo_fill(cr_);
    setColour(pen_);
}

void CairoSurface::fillBackground(int left, int top, int right, int bottom)
{
    strokePending();
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_rectangle(cr_, left, top, right - left, bottom - top);
    cairo_fill(cr_);
    setColour(pen_);
}

} // namespace lumetra
