#include "engine/object_choice.h"

#include "settings/record/choice_bits.h"
#include "settings/record/saver_settings.h"
#include "engine/random.h"

namespace lumetra {
namespace {
// The candidates of a group are 1 shifted left by 1..count places. A set that is
// exactly one candidate is answered without a draw (when the group allows that
// shortcut); a set with no candidate gets the fallback without a draw; otherwise
// candidates are drawn until one is allowed, so each allowed bit is equally likely.
std::uint32_t chooseBit(std::uint32_t allowed, int count, bool shortcut, std::uint32_t fallback)
{
    std::uint32_t candidates = 0;
    for (int i = 1; i <= count; ++i)
        candidates |= 1u << i;
    if ((allowed & candidates) == 0)
        return fallback;
    if (shortcut) {
        for (int i = 1; i <= count; ++i) {
            if (allowed == 1u << i)
                return allowed;
        }
    }
    for (;;) {
        std::uint32_t candidate = 1u << (nextRandom() % count + 1);
        if (allowed & candidate)
            return candidate;
    }
}
} // namespace

std::uint32_t chooseShape() { return chooseBit(saverSettings.objectShape, 8, true, ShapeCircle); }

std::uint32_t chooseRotation() { return chooseBit(saverSettings.objectRotation, 3, true, RotateNone); }

std::uint32_t chooseZoomSpeed() { return chooseBit(saverSettings.zoomOption, 4, false, 0); }

} // namespace lumetra
