#pragma once
// The cross-check's case table: one text file that the GDI side under Wine and
// the portable side both read, so that the two draw exactly the same calls.
//
// One case a line; '#' starts a comment, blank lines are skipped:
//   NAME WIDTHxHEIGHT [known=PIXELS] CALL ; CALL ; ...
// A drawing case is a list of calls on one surface, with a pen selected:
//   pen RRGGBB                 a new pen of this colour (hex, red first)
//   move X Y                   the current position
//   to X Y                     a line from the current position
//   line X0 Y0 X1 Y1           move, then to
//   arc L T R B XS YS XE YE    the Arc call
//   circle X Y R               the circle drawer's Arc: box X-R..X+R, both radials at (X-R, Y)
//   pixel X Y [RRGGBB]         one pixel (the pen's colour unless given)
//   fill L T R B               the background brush over [L, R) x [T, B)
// A whole run is one call with settings, each KEY=VALUE, all optional:
//   run seed=N ticks=N size=PERCENT dots=N shapes=LIST rotations=LIST zoom=LIST
//       colour=FLOOR delay=SECONDS rate=IMAGES_PER_SEC
// LIST is a comma list of the tool's names (circle, ..., star8; none, clockwise,
// anticlockwise; low, medium, high, very-high, 1-phase, 2-phase, 4-phase,
// start-small, start-large), or "all", or a number. known=PIXELS marks a
// difference that cannot be removed: the comparison then expects exactly that
// many differing pixels, no more and no fewer.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/record/saver_settings.h"

namespace lumetra {

enum class CallKind { Pen, Move, To, Line, Arc, Circle, Pixel, Fill };

struct DrawCall {
    CallKind kind = CallKind::Pen;
    std::int32_t args[8] = {};
    int argCount = 0;
    bool hasColour = false;  // a pixel with its own colour
    std::uint32_t colour = 0; // a COLORREF, 0x00BBGGRR
};

struct WholeRun {
    SaverSettings settings;  // the saver's defaults with the case's keys over them
    std::uint32_t seed = 1;
    std::uint32_t ticks = 400;
};

struct CrossCase {
    std::string name;
    int width = 0;
    int height = 0;
    int line = 0;              // in the table, for messages
    bool isRun = false;
    std::vector<DrawCall> calls; // a drawing case
    WholeRun run;                // a whole run
    bool known = false;
    std::uint64_t knownPixels = 0;
};

// Windows bigger than this are refused: a whole run keeps two frames, and a
// side of a DIB section is a 32-bit number.
constexpr int MaxCaseSide = 4096;
// A whole run longer than this is refused; the comparison is meant to stay quick.
constexpr std::uint32_t MaxCaseTicks = 100000;

// Reads the table from text; on the first bad line returns false with
// "line N: what is wrong" in error.
bool parseCaseTable(const std::string& text, std::vector<CrossCase>& cases, std::string& error);
// Reads the file; false with the reason when it cannot be read or parsed.
bool loadCaseTable(const std::string& path, std::vector<CrossCase>& cases, std::string& error);
// The pixels that a case writes are in a file of this name in the output folder.
std::string frameFileName(const CrossCase& c);

} // namespace lumetra
