#pragma once
// The few functions of the C library's maths that the engine calls, written
// once for every build: the angle tables take sine and cosine, the curves the
// exponential and a cube. The C libraries of the builds round some results
// differently in their last bit (musl for WebAssembly, msvcrt for Windows,
// glibc natively, whose x86-64 versions even depend on whether the processor
// has fused multiply-add), and one bit can move a pixel. These use IEEE
// arithmetic alone, so every build computes the same bits, and they give the
// very results that the native build had from glibc at every argument the
// engine can pass (tests/engine/portable_math_test.cpp), so no figure changed.
namespace lumetra {

// Sine and cosine for |x| <= 2 (the engine: whole degrees 0 to 90, in
// radians), by their series in double-double: correct to about 2^-100, so
// they round correctly but for arguments within that of a rounding midpoint.
double portableSin(double x);
double portableCos(double x);

// pow(x, 3.0): the cube, correctly rounded (x * x * x rounds twice).
double portableCube(double x);

// e^x for |x| < 512 (the engine: -1 to 1): Arm's algorithm, which glibc and
// musl both have, a table of 2^(k/128) and a polynomial of degree 5, evaluated
// without fused multiply-add. Within 0.511 ulp, and not always correctly
// rounded, which is why it is that algorithm and no other.
double portableExp(double x);

} // namespace lumetra
