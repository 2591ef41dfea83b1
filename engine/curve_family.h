#pragma once

namespace lumetra {

// The curve family: 50 numbered functions of a whole-degree angle, built on the
// angle tables. A cycle's path takes x from one member and y from another.

constexpr int curveCount = 50;

// The value of curve k at the angle a (0..360); 0 for a k outside 0..49.
double curveValue(int a, int k);

} // namespace lumetra
