/*
 * Measures ticks and CPU time between two moments and draws the results as two lines of text.
 * Measuring replaces the text and moves the starting marks at most once a second, while drawing
 * can repeat the last text at any time. The GC is made only when the font loads, so a null GC
 * turns off both drawing and timed wake-ups.
 */
#include "hosts/x11/frame_rate_overlay.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

namespace lumetra {
namespace {
constexpr std::int64_t secondNs = 1000000000;
constexpr int margin = 4; // between the box's edge and the text

// Sums the time of all the process's threads, so the share can pass 100%.
std::int64_t processCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * secondNs + t.tv_nsec;
}
} // namespace

void openFrameRate(FrameRateOverlay& o, Display* display, Window window, unsigned long white, unsigned long black,
                   std::int64_t nowNs)
{
    o.display = display;
    o.window = window;
    o.white = white;
    o.black = black;
    o.sinceNs = nowNs;
    o.cpuSinceNs = processCpuNs();
    o.font = XLoadQueryFont(display, "fixed");
    if (!o.font)
        return;
    XGCValues values{};
    values.font = o.font->fid;
    o.gc = XCreateGC(display, window, GCFont, &values);
}

bool measureFrameRate(FrameRateOverlay& o, std::uint64_t ticks, std::int64_t nowNs)
{
    if (nowNs - o.sinceNs < secondNs)
        return false;
    const std::int64_t cpu = processCpuNs();
    // Divides by the time that really passed, as the call may come late: 45 ticks in 1.5 seconds
    // give 30.0.
    const double seconds = static_cast<double>(nowNs - o.sinceNs) / secondNs;
    char text[64];
    std::snprintf(text, sizeof text, "FPS: %.1f", static_cast<double>(ticks - o.ticksSince) / seconds);
    o.lines[0] = text;
    std::snprintf(text, sizeof text, "CPU: %.1f%%", 100.0 * static_cast<double>(cpu - o.cpuSinceNs) / (nowNs - o.sinceNs));
    o.lines[1] = text;
    o.sinceNs = nowNs;
    o.cpuSinceNs = cpu;
    o.ticksSince = ticks;
    return true;
}

void drawFrameRate(const FrameRateOverlay& o)
{
    if (!o.gc || o.lines[0].empty())
        return;
    const int lineHeight = o.font->ascent + o.font->descent;
    int width = 0;
    for (const std::string& line : o.lines)
        width = std::max(width, XTextWidth(o.font, line.c_str(), static_cast<int>(line.size())));
    XSetForeground(o.display, o.gc, o.black);
    XFillRectangle(o.display, o.window, o.gc, 0, 0, static_cast<unsigned>(width + 2 * margin),
                   static_cast<unsigned>(2 * lineHeight + 2 * margin));
    XSetForeground(o.display, o.gc, o.white);
    // Xlib places text by its baseline: with ascent 11 and descent 2 the lines sit at 15 and 28.
    for (int i = 0; i < 2; ++i)
        XDrawString(o.display, o.window, o.gc, margin, margin + i * lineHeight + o.font->ascent, o.lines[i].c_str(),
                    static_cast<int>(o.lines[i].size()));
}

// The loop's earliest() passes over the -1.
std::int64_t nextFrameRateNs(const FrameRateOverlay& o) { return o.gc ? o.sinceNs + secondNs : -1; }

void closeFrameRate(FrameRateOverlay& o)
{
    if (o.gc)
        XFreeGC(o.display, o.gc);
    if (o.font)
        XFreeFont(o.display, o.font);
    // Clears the freed handles, so a second close frees nothing.
    o = FrameRateOverlay{};
}

} // namespace lumetra
