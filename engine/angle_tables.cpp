#include "engine/angle_tables.h"

#include "engine/portable_math.h"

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
        double s = portableSin(x);
        double c = portableCos(x);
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
// Built as the program starts, before any thread or saver can ask: no guard
// is needed on the way in (a function's static would bring the thread
// library's guard, and its imports, into the Windows saver).
const AngleTables tables = buildAngleTables();
} // namespace

const AngleTables& angleTables() { return tables; }

} // namespace lumetra
