#include "engine/angle_tables.h"

#include <cmath>

namespace lumetra {
namespace {
AngleTables buildAngleTables()
{
    AngleTables tables{};
    // One quadrant is computed and mirrored into the other three. The writes of
    // one i come in this order on purpose: where two indices coincide (0, 90,
    // 180) the later write stands, which gives SIN[180] its negative zero and
    // COS[90] its small negative value.
    for (int i = 0; i <= 90; ++i) {
        double x = i * degreeFactor;
        double s = std::sin(x);
        double c = std::cos(x);
        tables.SIN[180 - i] = s;
        tables.SIN[i] = s;
        tables.SIN[360 - i] = -s;
        tables.SIN[180 + i] = -s;
        tables.COS[360 - i] = c;
        tables.COS[i] = c;
        tables.COS[180 - i] = -c;
        tables.COS[180 + i] = -c;
    }
    return tables;
}
} // namespace

const AngleTables& angleTables()
{
    static const AngleTables tables = buildAngleTables();
    return tables;
}

} // namespace lumetra
