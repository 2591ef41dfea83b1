#pragma once
// The surface that the live saver's engine draws on: the software surface,
// and what a clear of the whole window means for the window. The server does
// that clear itself, as a fill, so the pixels of the cleared frame are never
// sent; the damage drawn before the clear is forgotten with it, and only what
// is drawn after it goes out as pixels.
#include <utility>
#include <vector>

#include "engine/platform.h"
#include "surface/software_surface.h"

namespace lumetra {

class LiveSurface final : public Surface {
public:
    SoftwareSurface& software() { return surface_; }
    const SoftwareSurface& software() const { return surface_; }
    int width() const { return surface_.width(); }
    int height() const { return surface_.height(); }

    // True once the whole surface was filled since the last takeClear.
    bool takeClear() { return std::exchange(cleared_, false); }
    // Notes a clear that the host made to the window itself (a new size).
    void noteClear() { forgetDamage(); cleared_ = true; }

    // Every colour but black drawn as white, as on a monochrome screen (-mono).
    void setMono(bool mono) { mono_ = mono; }

    void selectPen(ColourRef colour) override { surface_.selectPen(shown(colour)); }
    void releasePen() override { surface_.releasePen(); }
    void moveTo(int x, int y) override { surface_.moveTo(x, y); }
    void lineTo(int x, int y) override { surface_.lineTo(x, y); }
    void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override
    {
        surface_.arc(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
    }
    void setPixel(int x, int y, ColourRef colour) override { surface_.setPixel(x, y, shown(colour)); }
    void fillBackground(int left, int top, int right, int bottom) override;

private:
    void forgetDamage() { surface_.takeDamageRects(scratch_, 0); }
    ColourRef shown(ColourRef colour) const { return mono_ && (colour & 0xFFFFFF) != 0 ? 0xFFFFFF : colour; }

    SoftwareSurface surface_{0, 0};
    bool cleared_ = false;
    bool mono_ = false;
    std::vector<DamageRect> scratch_;
};

} // namespace lumetra
