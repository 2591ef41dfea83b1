// The portable maths against the C library's long double functions, which
// carry 11 bits more: the sine, the cosine and the cube round correctly, and
// the exponential stays within the 0.511 ulp of its algorithm, over the
// engine's whole range of arguments. A slip in the series or in a table entry
// shows here as an error of many ulps.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/angle_tables.h"
#include "engine/portable_math.h"

namespace lumetra {
namespace {
static_assert(std::numeric_limits<long double>::digits >= 64, "the references need 64 bits");

// How far result lies from the exact value, in ulps of the result.
double ulpsFrom(double result, long double exact)
{
    const double step = std::nextafter(std::fabs(result), std::numeric_limits<double>::infinity()) - std::fabs(result);
    return static_cast<double>(std::fabs(static_cast<long double>(result) - exact) / step);
}

// A correctly rounded result is within half an ulp; the reference's own error
// (2^-63 relative, an eleventh bit below the double's last) is allowed for.
constexpr double correctlyRounded = 0.5 + 0x1p-9;

// The references of the sine and the cosine from [0, pi/4] alone: above it,
// the other function of pi/2 - x. The x87's fsin and fcos, which the Windows
// build's long double functions are, carry a pi of 66 bits and lose thousands
// of ulps near pi/2; below pi/4 they and glibc's need no reduction at all.
long double halfPiLess(double x)
{
    constexpr long double halfPiHi = 0xc.90fdaa22168c235p-3L;  // pi/2 to 64 bits
    constexpr long double halfPiLo = -0xe.ce675d1fc8f8cbbp-69L; // and the next 64
    return (halfPiHi - x) + halfPiLo;
}
constexpr double quarterPi = 0.78539816339744830962;

long double referenceSin(double x)
{
    return x <= quarterPi ? std::sin(static_cast<long double>(x)) : std::cos(halfPiLess(x));
}

long double referenceCos(double x)
{
    return x <= quarterPi ? std::cos(static_cast<long double>(x)) : std::sin(halfPiLess(x));
}
} // namespace

TEST(PortableMath, SineAndCosineRoundCorrectlyAtEveryDegreeAndBetween)
{
    for (int step = 0; step <= 90 * 64; ++step) {
        const double x = step * (degreeFactor / 64);
        SCOPED_TRACE(x);
        EXPECT_LE(ulpsFrom(portableSin(x), referenceSin(x)), correctlyRounded);
        EXPECT_LE(ulpsFrom(portableCos(x), referenceCos(x)), correctlyRounded);
    }
    // The table's edges: an exact zero and one, and the short degree's small
    // cosine at ninety, where the series cancels the most.
    EXPECT_EQ(portableSin(0.0), 0.0);
    EXPECT_FALSE(std::signbit(portableSin(0.0)));
    EXPECT_EQ(portableCos(0.0), 1.0);
    EXPECT_EQ(portableSin(90 * degreeFactor), 1.0);
    EXPECT_LE(ulpsFrom(portableCos(90 * degreeFactor), referenceCos(90 * degreeFactor)), correctlyRounded);
}

TEST(PortableMath, TheCubeRoundsCorrectly)
{
    for (int step = -4000; step <= 4000; ++step) {
        const double x = step / 4000.0 + step * 0x1p-40; // full mantissas, -1 to 1
        SCOPED_TRACE(x);
        const long double wide = x;
        EXPECT_LE(ulpsFrom(portableCube(x), wide * wide * wide), correctlyRounded);
    }
    EXPECT_TRUE(portableCube(-0.0) == 0.0 && std::signbit(portableCube(-0.0)));
    EXPECT_EQ(portableCube(-1.0), -1.0);
    EXPECT_EQ(portableCube(0.5), 0.125);
}

TEST(PortableMath, TheExponentialIsArmsAlgorithmToWithinItsBound)
{
    // Every entry of its table is reached between -1 and 1 many times over.
    for (int step = -100000; step <= 100000; ++step) {
        const double x = step / 100000.0 + step * 0x1p-45;
        SCOPED_TRACE(x);
        EXPECT_LE(ulpsFrom(portableExp(x), std::exp(static_cast<long double>(x))), 0.511 + 0x1p-9);
    }
    EXPECT_EQ(portableExp(0.0), 1.0);
    EXPECT_EQ(portableExp(-0.0), 1.0);
    EXPECT_EQ(portableExp(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(portableExp(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_EQ(portableExp(800.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(portableExp(-800.0), 0.0);
    EXPECT_LE(ulpsFrom(portableExp(600.0), std::exp(600.0L)), 0.511 + 0x1p-9);
    EXPECT_LE(ulpsFrom(portableExp(-700.0), std::exp(-700.0L)), 0.511 + 0x1p-9);
}

} // namespace lumetra
