#pragma once
// Whole-degree sine and cosine tables, indexed 0..360: built once, as the
// program starts, and only read after that, so every engine in the process
// shares them. (Nothing may read them from another static initializer.)
namespace lumetra {

// pi cut after ten decimals, divided by 180: a little below the true degree, so
// COS[90] and COS[270] hold about -4.49e-11 instead of 0.
constexpr double degreeFactor = 0.017453292519444445;

struct AngleTables {
    double SIN[361];
    double COS[361];
};

const AngleTables& angleTables();

} // namespace lumetra
