#include "portable/x11/x11_visual.h"

#include <X11/Xutil.h>

namespace lumetra {
namespace {
const char* className(int visualClass)
{
    switch (visualClass) {
    case StaticGray: return "StaticGray";
    case GrayScale: return "GrayScale";
    case StaticColor: return "StaticColor";
    case PseudoColor: return "PseudoColor";
    case TrueColor: return "TrueColor";
    case DirectColor: return "DirectColor";
    default: return "unknown";
    }
}

int bitsPerPixelOfDepth(Display* display, int depth)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    }
    if (formats)
        XFree(formats);
    return bits;
}
} // namespace

std::string visualProblem(Display* display, const Visual* visual, int depth)
{
    const std::string what = std::to_string(depth) + "-bit " + className(visual->c_class) + " visual";
    const std::string wanted = "; lumetra draws only on 24- or 32-bit TrueColor";
    if (visual->c_class != TrueColor || (depth != 24 && depth != 32))
        return "a " + what + wanted;
    if (visual->red_mask != 0xFF0000u || visual->green_mask != 0xFF00u || visual->blue_mask != 0xFFu)
        return "a " + what + " with its colours in an unusual order" + wanted + " in the order red, green, blue";
    if (bitsPerPixelOfDepth(display, depth) != 32)
        return "a " + what + " that packs its pixels in fewer than 32 bits" + wanted + " with 32-bit pixels";
    return {};
}

bool findDrawableVisual(Display* display, int screen, Visual*& visual, int& depth)
{
    visual = DefaultVisual(display, screen);
    depth = DefaultDepth(display, screen);
    if (visualProblem(display, visual, depth).empty())
        return true;
    for (int candidate : {24, 32}) {
        XVisualInfo info;
        if (XMatchVisualInfo(display, screen, candidate, TrueColor, &info) &&
            visualProblem(display, info.visual, info.depth).empty()) {
            visual = info.visual;
            depth = info.depth;
            return true;
        }
    }
    return false;
}

std::uint32_t opaqueBitsFor(int depth) { return depth == 32 ? 0xFF000000u : 0u; }

} // namespace lumetra
