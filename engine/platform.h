#pragma once
// The small interfaces through which the engine meets a platform. The engine
// includes no platform header: a host turns its window's events into the calls
// of saver_engine.h and gives the engine a Surface for each of them.
//
// What a new host owes the engine, as a checklist:
// - One SaverEngine per saver window, made from the settings loaded once for
//   the run; nothing shared with another window's engine.
// - Creation: startSaverWindow (saver_engine.h): SaverEngine::onCreate with
//   the calendar time in seconds (or a given seed), then the size, then the
//   whole clear. A host whose system sends these as messages of its own (the
//   Windows saver) calls the steps in the same order as they come.
// - Size: resizeSaverWindow whenever the client size changes: the size
//   message, then a whole clear (the saver window's class redraws on every
//   change of size).
// - Erase: onEraseBackground when the window asks to be cleared.
// - Timer: startTimer/stopTimer as asked; each period, one tick, never two at
//   once. A host that falls behind skips late ticks rather than bunching them
//   (a host on a real clock uses ClockedHost, hosts/common/clocked_host.h).
// - Clear: clearWindow clears the whole window through the erase handler,
//   at once, with the surface of the tick that asks.
// - The completion delay ("the hold"), one of two ways:
//   - a BlockingHost may block its thread: it calls onTimer, and sleep() waits
//     in its place in the tick (the Windows saver, the virtual clock);
//   - a host that must keep answering its events calls onTimerHolding, keeps
//     the finished figure on screen for the milliseconds it returns (repainting
//     it when uncovered) and then calls endHold (the live X11 saver, a page).
// - Close: onClose before the window goes; a saver ending in a hold simply
//   closes.
// - Surface: the pen and device-context rules below, the current position kept
//   from one tick to the next.
//
//   host                 blocks for the hold  ends on input  preview   sends damage
//   Windows (GDI)        yes                  full screen    /p HWND   GDI's own
//   virtual clock        yes (moves a clock)  no             no        no
//   live X11             no (ClockedHost)     --fullscreen   window id rectangles
//   page (WebAssembly)   no (ClockedHost)     full screen    no        rectangles
// Ending on input follows one rule on every host: hosts/common/dismissal.h.
#include <cstdint>

namespace lumetra {

// A colour as GDI's COLORREF: red in the low byte, then green, then blue; top byte 0.
using ColourRef = std::uint32_t;

constexpr ColourRef makeColour(unsigned red, unsigned green, unsigned blue)
{
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned redOf(ColourRef colour) { return colour & 0xFFu; }
constexpr unsigned greenOf(ColourRef colour) { return (colour >> 8) & 0xFFu; }
constexpr unsigned blueOf(ColourRef colour) { return (colour >> 16) & 0xFFu; }

// What the timer start returned; 0 means that no timer runs.
using TimerId = std::uintptr_t;

// The largest box side, in pixels, for which a surface draws an arc; a wider or
// taller box draws nothing on every surface. Only a stored object size far
// beyond the dialog's 500 % gets here (500 % of a 32768-pixel screen is a box of
// 327,680). GDI as Wine implements it draws nothing or stray pixels from about
// 920,000 pixels a side and crashes the process from about 1.4 million, and the
// software surface's quadrant walk costs a step per pixel of the curve.
constexpr long long surfaceMaxArcSide = 1LL << 20;

// The device context of the saver window, with GDI's rules for a solid one-pixel
// pen. The current position persists from one tick to the next (the window owns
// its device context), and the connected path relies on it.
struct Surface {
    virtual ~Surface() = default;
    // Creates a solid pen one pixel wide in this colour and selects it, keeping
    // the pen it replaces.
    virtual void selectPen(ColourRef colour) = 0;
    // Selects the kept pen again and deletes the one made by selectPen.
    virtual void releasePen() = 0;
    // Makes (x, y) the current position without drawing.
    virtual void moveTo(int x, int y) = 0;
    // A line in the pen's colour from the current position to (x, y), the end
    // point left out; (x, y) becomes the current position.
    virtual void lineTo(int x, int y) = 0;
    // GDI's Arc: the arc of the ellipse that fits the box, from the start radial
    // to the end radial; equal radials draw the whole ellipse.
    virtual void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                     int yEnd) = 0;
    virtual void setPixel(int x, int y, ColourRef colour) = 0;
    // Fills [left, right) x [top, bottom) with the window's background brush.
    virtual void fillBackground(int left, int top, int right, int bottom) = 0;
};

// What the engine asks of the window that it draws in.
struct Host {
    virtual ~Host() = default;
    // Starts (or restarts) the window's timer, identifier 1, with this period.
    virtual TimerId startTimer(std::uint32_t periodMs) = 0;
    // Stops the window's timer 1.
    virtual void stopTimer() = 0;
    // Clears the whole window now, through the erase handler, with this tick's surface.
    virtual void clearWindow(Surface& surface) = 0;
    // The client area is now width x height. Called by the start and resize
    // sequence (saver_engine.h) just before the engine's size message, so a
    // host keeps the size for its clears without writing the sequence again.
    virtual void clientSized(int width, int height)
    {
        (void)width;
        (void)height;
    }
};

// A host whose window thread may block in a tick for the completion delay.
struct BlockingHost : Host {
    // Blocks the window thread for this long. Returns false when the wait was
    // cut short because the saver is ending (input that closes it, its window
    // going away): the rest of the completion delay is then skipped, so that a
    // stored delay of years cannot keep a closing saver waiting.
    virtual bool sleep(std::uint32_t ms) = 0;
};

} // namespace lumetra
