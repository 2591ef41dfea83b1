#include "hosts/x11/x11_visual.h"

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

std::string visualProblem(Display* display, const Visual* visual, int depth, PixelFormat& format)
{
    const std::string what = std::to_string(depth) + "-bit " + className(visual->c_class) + " visual";
    const std::string wanted = "; lumetra draws only on TrueColor";
    if (visual->c_class != TrueColor)
        return "a " + what + wanted;
    const int bits = bitsPerPixelOfDepth(display, depth);
    if (!makePixelFormat(depth, bits, static_cast<std::uint32_t>(visual->red_mask),
                         static_cast<std::uint32_t>(visual->green_mask), static_cast<std::uint32_t>(visual->blue_mask),
                         format))
        return "a " + what + " whose " + std::to_string(bits) + "-bit pixels or colour masks lumetra cannot write";
    return {};
}

bool findDrawableVisual(Display* display, int screen, Visual*& visual, int& depth, PixelFormat& format)
{
    Visual* const defaultVisual = DefaultVisual(display, screen);
    const int defaultDepth = DefaultDepth(display, screen);
    const bool defaultUsable = visualProblem(display, defaultVisual, defaultDepth, format).empty();
    if (defaultUsable && format.surfaceWords) {
        visual = defaultVisual;
        depth = defaultDepth;
        return true;
    }
    // The figure's colours exactly, on a screen whose default is of fewer bits.
    for (int candidate : {24, 32}) {
        XVisualInfo info;
        PixelFormat candidateFormat;
        if (XMatchVisualInfo(display, screen, candidate, TrueColor, &info) &&
            visualProblem(display, info.visual, info.depth, candidateFormat).empty()) {
            visual = info.visual;
            depth = info.depth;
            format = candidateFormat;
            return true;
        }
    }
    if (defaultUsable) {
        visual = defaultVisual;
        depth = defaultDepth;
        visualProblem(display, visual, depth, format);
        return true;
    }
    XVisualInfo wanted{};
    wanted.screen = screen;
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* infos = XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &wanted, &count);
    int best = -1;
    for (int i = 0; i < count; ++i) {
        PixelFormat candidateFormat;
        if ((best < 0 || infos[i].depth > infos[best].depth) &&
            visualProblem(display, infos[i].visual, infos[i].depth, candidateFormat).empty())
            best = i;
    }
    if (best >= 0) {
        visual = infos[best].visual;
        depth = infos[best].depth;
        visualProblem(display, visual, depth, format);
    }
    if (infos)
        XFree(infos);
    return best >= 0;
}

} // namespace lumetra
