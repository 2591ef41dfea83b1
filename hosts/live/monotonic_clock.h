#pragma once
// The live savers' clock: monotonic nanoseconds, never set back by a change of
// the calendar time.
#include <chrono>
#include <cstdint>

namespace lumetra {

inline std::int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace lumetra
