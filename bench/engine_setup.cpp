#include "engine_setup.h"

#include "settings/record/choice_bits.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

const ShapeCase benchShapes[8] = {
    {"circle", ShapeCircle},   {"square", ShapeSquare},   {"triangle", ShapeTriangle}, {"star4", ShapeStar4},
    {"diamond", ShapeDiamond}, {"pyramid", ShapePyramid}, {"star6", ShapeStar6},       {"star8", ShapeStar8},
};

SaverSettings caseSettings(std::uint32_t shape, bool trail, int radius)
{
    SaverSettings settings;
    settings.objectShape = shape;
    settings.objectRotation = RotateClockwise;
    settings.zoomOption = 0;
    settings.joinTheDots = trail ? 1 : 0;
    settings.endDelay = 0;
    // The full radius is the truncated product with the smaller side of the
    // drawing area (the client height less 2); half a pixel over lands on radius.
    settings.radiusFactor = radius == 0 ? 0.0 : (radius + 0.5) / (benchHeight - 2);
    return settings;
}

void startCaseRun(VirtualClockHost& host, Surface& window)
{
    startVirtualRun(host, window, benchWidth, benchHeight, benchSeed);
}

} // namespace lumetra
