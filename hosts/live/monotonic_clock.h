#pragma once
// The live savers' clock: monotonic nanoseconds, never set back by a change of
// the calendar time.
#include <time.h>

#include <chrono>
#include <cstdint>

namespace lumetra {

inline std::int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The time left until wakeNs, as ppoll takes its timeout, kept in storage:
// null (wait for ever) when wakeNs is negative, zero when it has passed.
inline timespec* timeoutUntil(std::int64_t wakeNs, timespec& storage)
{
    if (wakeNs < 0)
        return nullptr;
    const std::int64_t left = wakeNs - monotonicNs();
    const std::int64_t wait = left > 0 ? left : 0;
    storage.tv_sec = static_cast<time_t>(wait / 1000000000);
    storage.tv_nsec = static_cast<long>(wait % 1000000000);
    return &storage;
}

} // namespace lumetra
