#pragma once
// Integer conversions with the results of the 32-bit x86 code the saver runs as:
// a double truncated toward zero, and 32-bit sums that wrap. Stored settings are
// not range-checked, so a radius can be any 32-bit number; these keep the engine
// free of undefined behaviour whatever it is, and give the same pixels on both builds.
#include <cmath>
#include <cstdint>
#include <limits>

namespace lumetra {

// trunc(v) as a 32-bit integer. Out of range or NaN gives INT32_MIN, the
// "integer indefinite" that the SSE2 conversion returns there.
inline std::int32_t truncToInt(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

inline std::int32_t wrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t wrapSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

inline std::int32_t wrapMul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

} // namespace lumetra
