#pragma once
// The bit values of the choices a cycle can make. They are the same in memory,
// in the registry and in the engine.
#include <cstdint>
#include <span>

namespace lumetra {

// Every bit of a group together: what "all" stands for.
constexpr std::uint32_t allBitsOf(std::span<const std::uint32_t> bits)
{
    std::uint32_t all = 0;
    for (std::uint32_t bit : bits)
        all |= bit;
    return all;
}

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
constexpr std::uint32_t shapeBits[] = {ShapeCircle,  ShapeSquare,  ShapeTriangle, ShapeStar4,
                                       ShapeDiamond, ShapePyramid, ShapeStar6,    ShapeStar8};
constexpr std::uint32_t ShapeAll = allBitsOf(shapeBits);

enum : std::uint32_t {
    RotateNone = 2,
    RotateClockwise = 4,
    RotateAnticlockwise = 8,
};
constexpr std::uint32_t rotationBits[] = {RotateNone, RotateClockwise, RotateAnticlockwise};
constexpr std::uint32_t RotateAll = allBitsOf(rotationBits);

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
constexpr std::uint32_t zoomBits[] = {ZoomLow,      ZoomMedium,    ZoomHigh,       ZoomVeryHigh,  ZoomOnePhase,
                                      ZoomTwoPhase, ZoomFourPhase, ZoomStartSmall, ZoomStartLarge};
constexpr std::uint32_t ZoomAll = allBitsOf(zoomBits);

} // namespace lumetra
