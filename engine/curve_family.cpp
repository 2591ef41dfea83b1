#include "engine/curve_family.h"

#include <cmath>

#include "engine/angle_tables.h"

namespace lumetra {
namespace {
// Multiples of the angle are reduced into the tables' 0..359; the angle itself
// indexes them directly, so 360 reads entry 360.
double S(int a) { return SIN[a]; }
double C(int a) { return COS[a]; }
double S2(int a) { return SIN[(2 * a) % 360]; }
double C2(int a) { return COS[(2 * a) % 360]; }
double S3(int a) { return SIN[(3 * a) % 360]; }
double C3(int a) { return COS[(3 * a) % 360]; }
double S4(int a) { return SIN[(4 * a) % 360]; }

double baseCurve(int a, int k)
{
    switch (k) {
    case 0: return S2(a);
    case 1: return C(a);
    case 2: return S2(a) * S2(a) * C2(a);
    case 3: return S2(a) * S2(a) * C(a);
    case 4: return C2(a) * S(a) * S(a);
    case 5: return S2(a) * C2(a) * S(a);
    case 6: return S3(a) * C2(a) * S(a);
    case 7: return S2(a) * S3(a) * S(a);
    case 8: return S2(a) * S4(a) * S4(a) * S(a);
    case 9: return std::pow(S3(a), 3.0);
    }
    return 0.0;
}
} // namespace

double curveValue(int a, int k)
{
    if (k < 0 || k >= curveCount)
        return 0.0;
    if (k < 10)
        return baseCurve(a, k);
    int decade = k / 10;
    double f = baseCurve(a, k % 10);
    switch (decade) {
    case 1:
        if (k == 18) // the one exception to the rule of its decade
            return std::exp(f * S(a)) * C3(a);
        return std::exp(f * C(a));
    case 2: return std::exp(f) * S(a);
    case 3: return std::exp(f * C(a)) * S2(a);
    default: return std::exp(f * S(a)) * C2(a);
    }
}

} // namespace lumetra
