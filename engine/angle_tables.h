#pragma once

namespace lumetra {

// Whole-degree sine and cosine tables, indexed 0..360, filled once per saver window.

// pi cut after ten decimals, divided by 180: a little below the true degree, so
// COS[90] and COS[270] hold about -4.49e-11 instead of 0.
constexpr double degreeFactor = 0.017453292519444445;

extern double SIN[361];
extern double COS[361];

void buildAngleTables();

} // namespace lumetra
