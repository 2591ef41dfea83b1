#pragma once
// The curve-pair choice and the path builder: which two curves a cycle follows,
// and the 361 points of that pair fitted into the drawing area.
#include <cstdint>

#include "engine/random.h"

namespace lumetra {

// A cycle has one step per whole degree of the parameter angle, 0..lastStep.
constexpr int lastStep = 360;

struct CyclePath {
    std::int32_t curveX = 0;
    std::int32_t curveY = 0;
    double pathX[lastStep + 1] = {};
    double pathY[lastStep + 1] = {};
    double minX = 0, maxX = 0;
    double minY = 0, maxY = 0;
    double scaleX = 0, scaleY = 0;
    std::int32_t startX = 0, startY = 0;
};

// True when the two curves may not form a pair (equal, or listed in either's row).
bool isExcludedPair(int first, int second);

// Draws pairs until one is allowed; sets curveX and curveY.
void chooseCurvePair(CyclePath& path, RandomGenerator& random);

// Fits the chosen pair to areaWidth x areaHeight with a margin of radius; draws
// two random values (the mirror decisions).
void buildPath(CyclePath& path, RandomGenerator& random, std::int32_t areaWidth, std::int32_t areaHeight,
               std::int32_t radius);

// The pixel position of path point i (0..360) with the radius as it stands now.
std::int32_t screenX(const CyclePath& path, int i, std::int32_t radius);
std::int32_t screenY(const CyclePath& path, int i, std::int32_t radius);

} // namespace lumetra
