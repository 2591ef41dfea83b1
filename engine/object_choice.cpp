#include "engine/object_choice.h"

#include "settings/record/choice_bits.h"

namespace lumetra {
namespace {
// The candidates of a group are 1 shifted left by 1..count places. A set that is
// exactly one candidate is answered without a draw (when the group allows that
// shortcut); a set with no candidate gets the fallback without a draw; otherwise
// candidates are drawn until one is allowed, so each allowed bit is equally likely.
std::uint32_t chooseBit(RandomGenerator& random, std::uint32_t allowed, int count, bool shortcut,
                        std::uint32_t fallback)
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
        std::uint32_t candidate = 1u << (random.next() % count + 1);
        if (allowed & candidate)
            return candidate;
    }
}
} // namespace

std::uint32_t chooseShape(std::uint32_t objectShape, RandomGenerator& random)
{
    return chooseBit(random, objectShape, 8, true, ShapeCircle);
}

std::uint32_t chooseRotation(std::uint32_t objectRotation, RandomGenerator& random)
{
    return chooseBit(random, objectRotation, 3, true, RotateNone);
}

std::uint32_t chooseZoomSpeed(std::uint32_t zoomOption, RandomGenerator& random)
{
    return chooseBit(random, zoomOption, 4, false, 0);
}

} // namespace lumetra
