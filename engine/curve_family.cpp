#include "engine/curve_family.h"

#include "engine/angle_tables.h"
#include "engine/portable_math.h"

namespace lumetra {
namespace {
// Multiples of the angle are reduced into the tables' 0..359; the angle itself
// indexes them directly, so 360 reads entry 360.
// The terms of the curves, read from the shared tables.
struct Terms {
    const AngleTables& tables;
    double S(int a) const { return tables.SIN[a]; }
    double C(int a) const { return tables.COS[a]; }
    double S2(int a) const { return tables.SIN[(2 * a) % 360]; }
    double C2(int a) const { return tables.COS[(2 * a) % 360]; }
    double S3(int a) const { return tables.SIN[(3 * a) % 360]; }
    double C3(int a) const { return tables.COS[(3 * a) % 360]; }
    double S4(int a) const { return tables.SIN[(4 * a) % 360]; }
};

double baseCurve(const Terms& t, int a, int k)
{
    switch (k) {
    case 0: return t.S2(a);
    case 1: return t.C(a);
    case 2: return t.S2(a) * t.S2(a) * t.C2(a);
    case 3: return t.S2(a) * t.S2(a) * t.C(a);
    case 4: return t.C2(a) * t.S(a) * t.S(a);
    case 5: return t.S2(a) * t.C2(a) * t.S(a);
    case 6: return t.S3(a) * t.C2(a) * t.S(a);
    case 7: return t.S2(a) * t.S3(a) * t.S(a);
    case 8: return t.S2(a) * t.S4(a) * t.S4(a) * t.S(a);
    case 9: return portableCube(t.S3(a));
    }
    return 0.0;
}
} // namespace

double curveValue(int a, int k)
{
    if (k < 0 || k >= curveCount)
        return 0.0;
    const Terms t{angleTables()};
    if (k < 10)
        return baseCurve(t, a, k);
    int decade = k / 10;
    double f = baseCurve(t, a, k % 10);
    switch (decade) {
    case 1:
        if (k == 18) // the one exception to the rule of its decade
            return portableExp(f * t.S(a)) * t.C3(a);
        return portableExp(f * t.C(a));
    case 2: return portableExp(f) * t.S(a);
    case 3: return portableExp(f * t.C(a)) * t.S2(a);
    default: return portableExp(f * t.S(a)) * t.C2(a);
    }
}

} // namespace lumetra
