#include "engine/angle_tables.h"

#include <cmath>

namespace lumetra {

double SIN[361];
double COS[361];

void buildAngleTables()
{
    // One quadrant is computed and mirrored into the other three. The writes of
    // one i come in this order on purpose: where two indices coincide (0, 90,
    // 180) the later write stands, which gives SIN[180] its negative zero and
    // COS[90] its small negative value.
    for (int i = 0; i <= 90; ++i) {
        double x = i * degreeFactor;
        double s = std::sin(x);
        double c = std::cos(x);
        SIN[180 - i] = s;
        SIN[i] = s;
        SIN[360 - i] = -s;
        SIN[180 + i] = -s;
        COS[360 - i] = c;
        COS[i] = c;
        COS[180 - i] = -c;
        COS[180 + i] = -c;
    }
}

} // namespace lumetra
