#pragma once
// The engine's numbers that every figure rests on, as this build computes them:
// the angle tables and the curve values as exact bits, and the screen
// coordinates of every curve, both mirrorings, on a range of window sides and
// object sizes, at the full radius, half of it and none (the zoom's range).
// The two builds take sine, cosine, exponential and power from different C
// libraries, so a value may differ in its last bits; what must not differ is
// a coordinate.
#include <string>

namespace lumetra {

// One line per number: "value NAME BITS" and "point SIDE PERCENT CURVE HASH",
// the hash over that curve's coordinates in both mirrorings.
std::string engineNumbers();

struct NumbersComparison {
    int values = 0;           // values compared
    int differingValues = 0;  // of them, those whose bits differ
    int points = 0;           // coordinate lines compared
    int differingPoints = 0;  // of them, those whose coordinates differ
    bool readable = true;     // both texts hold the same lines in the same order
};

// Compares the two texts line by line; differing coordinates are printed.
NumbersComparison compareEngineNumbers(const std::string& gdiSide, const std::string& ourSide);

} // namespace lumetra
