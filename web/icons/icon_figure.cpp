// The site's icons are a Lumetra figure: this small module, run under node at
// build time (make_icons.js), draws one finished figure on a square of the
// icon's size with the page's own figure code, and hands over its pixels.
#include <cstdint>
#include <emscripten.h>
#include <string>

#include "settings/record/saver_settings.h"
#include "hosts/page/canvas_figure.h"
#include "web/settings/link_settings.h"

using lumetra::CanvasFigure;
using lumetra::LinkSetting;

extern "C" {

// A figure of size x size device pixels with this seed, run to the last
// step of its first cycle; its RGBA bytes, rows top-down, are at
// lumetraIconPixels until lumetraIconDestroy. Null when a setting is refused.
EMSCRIPTEN_KEEPALIVE CanvasFigure* lumetraIconCreate(int size, std::uint32_t seed)
{
    lumetra::SaverSettings settings;
    const struct {
        LinkSetting setting;
        const char* text;
    } chosen[] = {{LinkSetting::Shapes, "star6"}, {LinkSetting::Rotations, "clockwise"},
                  {LinkSetting::ObjectSize, "25"}, {LinkSetting::ConnectDots, "on"}, {LinkSetting::Colour, "low"}};
    std::string problem;
    for (const auto& choice : chosen) {
        if (!lumetra::applyLinkText(settings, choice.setting, choice.text, problem))
            return nullptr;
    }
    auto* figure = new CanvasFigure(settings, seed, size, size, 0.0);
    for (int tick = 0; tick < 360;) {
        const double at = figure->nextWakeMs();
        if (at < 0)
            break;
        tick += figure->wake(at);
    }
    figure->takeChanges();
    return figure;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* lumetraIconPixels(const CanvasFigure* figure) { return figure->rgba(); }

EMSCRIPTEN_KEEPALIVE void lumetraIconDestroy(CanvasFigure* figure) { delete figure; }

} // extern "C"
