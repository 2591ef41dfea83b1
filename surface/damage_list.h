#pragma once
// What was written since the host last looked, kept as it was drawn: one
// record per line's visible run, per quadrant share of an arc (its points),
// and per filled rectangle or pixel, so that taking the damage costs what was
// drawn, and the rectangles given back can be as tight as the host asks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "surface/line_run.h"

namespace lumetra {

// Pixels written since the last look: [left, right) x [top, bottom).
struct DamageRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

// A pixel of an arc, inside the framebuffer (its sides are below 2^16). No
// default values: the room for an arc's points is not written twice.
struct DamagePoint {
    std::uint16_t x;
    std::uint16_t y;
};

// The points of the arc chains, grown as a vector grows but handing out its
// room unwritten, for the arc walk to fill.
struct DamagePoints {
    std::unique_ptr<DamagePoint[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

// Consecutive points of one quadrant of an arc: neighbours, with x and y each
// monotonic along them, so the pixels from one to another fill a staircase
// inside the rectangle of the two.
struct DamageChain {
    std::uint32_t first = 0; // in DamageList::points
    std::uint32_t count = 0;
};

// A line's run with the rectangle of its pixels.
struct LineDamage {
    LineRun run;
    DamageRect bounds;
};

struct DamageList {
    DamageRect bounds;           // of everything written since the last look
    bool boundsOnly = false;     // the records were dropped: bounds alone covers them
    std::vector<DamageRect> boxes;
    std::vector<LineDamage> lines;
    std::vector<DamageChain> chains;
    DamagePoints points;
};

// Records past these counts are dropped for the bounding rectangle alone: a
// host that never looks (a render to a file) keeps a list of some 300 KB at
// most. A tick draws a few dozen records, and an arc clipped to a full-HD
// window some 12,000 points at most.
constexpr std::size_t MaxDamageRecords = 1024;
constexpr std::size_t MaxDamagePoints = std::size_t{1} << 16;

// The rectangle, already clipped and not empty.
void addBoxDamage(DamageList& list, const DamageRect& box);
// A line's visible run (inside the framebuffer) and the rectangle of its pixels.
void addLineDamage(DamageList& list, const LineRun& run, const DamageRect& bounds);
// Room for count points of one arc chain whose points lie in box: the caller
// writes them there before the next call on the list. Null when the list
// keeps its bounds alone.
DamagePoint* addChainDamage(DamageList& list, std::size_t count, const DamageRect& box);

// The bounding rectangle of the damage, which is then forgotten.
DamageRect takeDamage(DamageList& list);
// The damage as rectangles that together cover every pixel written, which is
// then forgotten. Each line, arc chain and rectangle drawn gives rectangles of
// its own, as tight as pays: a rectangle more counts as rectangleCost pixels,
// so 0 gives the exact rows and columns of pixels, and larger costs fewer and
// larger rectangles. Rectangles of different drawings may overlap. When the
// bounding rectangle alone costs no more, it is given instead. rects is
// cleared first.
void takeDamageRects(DamageList& list, std::vector<DamageRect>& rects, long rectangleCost);

} // namespace lumetra
