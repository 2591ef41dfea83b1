#pragma once
// When input ends a full-screen saver, the same on every host (the Windows
// saver, the live X11 and Wayland savers, the page in full screen): a key, a
// button or the wheel ends it at once; the pointer ends it when it moves more
// than pointerJitterPixels, in either direction, from where it first stood.
// A pointer that trembles by a pixel or two, or a mouse nudged by the desk,
// is not a user.
namespace lumetra {

constexpr int pointerJitterPixels = 4;

// Whether a pointer dx, dy away from where it first stood has been moved by a user.
constexpr bool beyondPointerJitter(int dx, int dy)
{
    return dx > pointerJitterPixels || dx < -pointerJitterPixels || dy > pointerJitterPixels ||
           dy < -pointerJitterPixels;
}

// The pointer as a full-screen saver watches it: the first position seen is
// where it stood, and later positions are measured from there.
struct PointerWatch {
    bool known = false;
    int x = 0;
    int y = 0;

    // Takes a position of the pointer; true when it is beyond the jitter.
    bool movedBeyondJitter(int atX, int atY)
    {
        if (!known) {
            known = true;
            x = atX;
            y = atY;
            return false;
        }
        return beyond(atX, atY);
    }

    // Whether a position would be beyond the jitter, without taking it: false
    // while no position is known.
    bool beyond(int atX, int atY) const { return known && beyondPointerJitter(atX - x, atY - y); }
};

} // namespace lumetra
