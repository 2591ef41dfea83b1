#pragma once
// The bit values of the choices a cycle can make. They are the same in memory,
// in the registry and in the engine.
#include <cstdint>

namespace lumetra {

enum : std::uint32_t {
    ShapeCircle = 2,
    ShapeSquare = 4,
    ShapeTriangle = 8,
    ShapeStar4 = 16,
    ShapeDiamond = 32,
    ShapePyramid = 64,
    ShapeStar6 = 128,
    ShapeStar8 = 256,
};
constexpr std::uint32_t ShapeAll = 510;

enum : std::uint32_t {
    RotateNone = 2,
    RotateClockwise = 4,
    RotateAnticlockwise = 8,
};
constexpr std::uint32_t RotateAll = 14;

enum : std::uint32_t {
    ZoomLow = 2,
    ZoomMedium = 4,
    ZoomHigh = 8,
    ZoomVeryHigh = 16,
    ZoomOnePhase = 32,
    ZoomTwoPhase = 64,
    ZoomFourPhase = 128,
    ZoomStartSmall = 256,
    ZoomStartLarge = 512,
};
constexpr std::uint32_t ZoomAll = 1022;

} // namespace lumetra
