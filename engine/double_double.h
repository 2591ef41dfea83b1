#pragma once
// Double-double arithmetic: a number held as the unevaluated sum of two
// doubles, hi + lo with |lo| at most half an ulp of hi, about 106 bits. Only
// IEEE additions and multiplications, each rounded as written (the builds keep
// -ffp-contract=off, so no fused multiply-add changes a result): every build
// computes the same bits. The portable maths uses it (portable_math.h).
namespace lumetra {

struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

// a + b exactly, when |a| >= |b| or a is 0.
inline DoubleDouble quickTwoSum(double a, double b)
{
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

// a + b exactly.
inline DoubleDouble twoSum(double a, double b)
{
    const double sum = a + b;
    const double bPart = sum - a;
    return {sum, (a - (sum - bPart)) + (b - bPart)};
}

// a * b exactly, by Dekker's splitting of each factor into two halves of 26
// bits (no fused multiply-add needed).
inline DoubleDouble twoProduct(double a, double b)
{
    constexpr double splitter = 134217729.0; // 2^27 + 1
    const double aScaled = splitter * a, bScaled = splitter * b;
    const double aHi = aScaled - (aScaled - a), aLo = a - aHi;
    const double bHi = bScaled - (bScaled - b), bLo = b - bHi;
    const double product = a * b;
    return {product, ((aHi * bHi - product) + aHi * bLo + aLo * bHi) + aLo * bLo};
}

inline DoubleDouble add(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble sum = twoSum(a.hi, b.hi);
    const DoubleDouble low = twoSum(a.lo, b.lo);
    const DoubleDouble first = quickTwoSum(sum.hi, sum.lo + low.hi);
    return quickTwoSum(first.hi, first.lo + low.lo);
}

inline DoubleDouble multiply(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble product = twoProduct(a.hi, b.hi);
    return quickTwoSum(product.hi, product.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DoubleDouble multiply(DoubleDouble a, double b)
{
    const DoubleDouble product = twoProduct(a.hi, b);
    return quickTwoSum(product.hi, product.lo + a.lo * b);
}

inline DoubleDouble divide(DoubleDouble a, double b)
{
    const double quotient = a.hi / b;
    const DoubleDouble back = twoProduct(quotient, b);
    const double rest = ((a.hi - back.hi) - back.lo) + a.lo;
    return quickTwoSum(quotient, rest / b);
}

// The double nearest to hi + lo.
inline double rounded(DoubleDouble a) { return a.hi + a.lo; }

} // namespace lumetra
