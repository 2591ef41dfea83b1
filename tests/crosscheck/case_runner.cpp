#include "case_runner.h"

#include "engine/arithmetic.h"
#include "hosts/virtual_clock/virtual_clock_host.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {

void drawCalls(const CrossCase& c, Surface& dc)
{
    dc.selectPen(CasePenColour);
    ColourRef pen = CasePenColour;
    for (const DrawCall& call : c.calls) {
        const std::int32_t* a = call.args;
        switch (call.kind) {
        case CallKind::Pen:
            dc.releasePen();
            dc.selectPen(call.colour);
            pen = call.colour;
            break;
        case CallKind::Move:
            dc.moveTo(a[0], a[1]);
            break;
        case CallKind::To:
            dc.lineTo(a[0], a[1]);
            break;
        case CallKind::Line:
            dc.moveTo(a[0], a[1]);
            dc.lineTo(a[2], a[3]);
            break;
        case CallKind::Arc:
            dc.arc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
            break;
        case CallKind::Circle: {
            // As the circle drawer calls it, in the engine's 32-bit arithmetic.
            const std::int32_t left = wrapSub(a[0], a[2]);
            dc.arc(left, wrapSub(a[1], a[2]), wrapAdd(a[0], a[2]), wrapAdd(a[1], a[2]), left, a[1], left, a[1]);
            break;
        }
        case CallKind::Pixel:
            dc.setPixel(a[0], a[1], call.hasColour ? call.colour : pen);
            break;
        case CallKind::Fill:
            dc.fillBackground(a[0], a[1], a[2], a[3]);
            break;
        }
    }
    dc.releasePen();
}

void runWhole(const CrossCase& c, CaseWindow& window)
{
    // A saver of its own for each run, as in a new process.
    VirtualClockHost host(c.run.settings);
    host.beforeClear = [&] { window.keepFrame(); };
    startVirtualRun(host, window.openSurface(), c.width, c.height, c.run.seed);
    window.closeSurface();
    for (std::uint32_t tick = 0; tick < c.run.ticks; ++tick) {
        const bool ticked = runVirtualTick(host, window.openSurface());
        window.closeSurface();
        if (!ticked)
            break;
    }
    window.keepFrame();
}

} // namespace

void runCrossCase(const CrossCase& c, CaseWindow& window)
{
    if (c.isRun) {
        runWhole(c, window);
        return;
    }
    drawCalls(c, window.openSurface());
    window.closeSurface();
    window.keepFrame();
}

} // namespace lumetra
