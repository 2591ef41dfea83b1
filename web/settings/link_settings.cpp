#include "web/settings/link_settings.h"

#include "settings/dialog/configuration_dialog.h"
#include "settings/record/choice_bits.h"

namespace lumetra {
namespace {
// In range for the number box with this id, as the dialog checks a box.
bool fitsBox(int id, std::int64_t value)
{
    const NumberBox* box = numberBoxFor(id);
    return value >= static_cast<std::int64_t>(box->lowest) && value <= static_cast<std::int64_t>(box->highest);
}

bool isSetOf(std::int64_t value, std::uint32_t all, bool emptyAllowed)
{
    return value >= 0 && (value & ~static_cast<std::int64_t>(all)) == 0 && (emptyAllowed || value != 0);
}
} // namespace

bool applyLinkSetting(SaverSettings& settings, LinkSetting setting, std::int64_t value)
{
    switch (setting) {
    case LinkSetting::ImagesPerSec:
        if (!fitsBox(ControlImagesPerSec, value))
            return false;
        settings.stepInterval = stepIntervalFromImagesPerSec(static_cast<std::uint32_t>(value));
        return true;
    case LinkSetting::ObjectSize:
        if (!fitsBox(ControlObjectSize, value))
            return false;
        settings.radiusFactor = radiusFactorFromPercent(static_cast<std::uint32_t>(value));
        return true;
    case LinkSetting::EndDelay:
        if (!fitsBox(ControlEndDelay, value))
            return false;
        settings.endDelay = static_cast<std::int32_t>(value);
        return true;
    case LinkSetting::ConnectDots:
        if (value != 0 && value != 1)
            return false;
        settings.joinTheDots = static_cast<std::int32_t>(value);
        return true;
    case LinkSetting::Colour:
        for (const DialogBox& box : colourBoxes) {
            if (value == static_cast<std::int64_t>(box.value)) {
                settings.colourOption = static_cast<std::int32_t>(value);
                return true;
            }
        }
        return false;
    case LinkSetting::Shapes:
        if (!isSetOf(value, ShapeAll, false))
            return false;
        settings.objectShape = static_cast<std::uint32_t>(value);
        return true;
    case LinkSetting::Rotations:
        if (!isSetOf(value, RotateAll, false))
            return false;
        settings.objectRotation = static_cast<std::uint32_t>(value);
        return true;
    case LinkSetting::Zoom:
        if (!isSetOf(value, ZoomAll, true))
            return false;
        settings.zoomOption = static_cast<std::uint32_t>(value);
        return true;
    }
    return false;
}

std::int64_t linkSettingOf(const SaverSettings& settings, LinkSetting setting)
{
    switch (setting) {
    case LinkSetting::ImagesPerSec:
        return imagesPerSecFromStepInterval(settings.stepInterval);
    case LinkSetting::ObjectSize:
        return percentFromRadiusFactor(settings.radiusFactor);
    case LinkSetting::EndDelay:
        return settings.endDelay;
    case LinkSetting::ConnectDots:
        // The engine draws trails for 1 alone.
        return settings.joinTheDots == 1 ? 1 : 0;
    case LinkSetting::Colour:
        return settings.colourOption;
    case LinkSetting::Shapes:
        return settings.objectShape;
    case LinkSetting::Rotations:
        return settings.objectRotation;
    case LinkSetting::Zoom:
        return settings.zoomOption;
    }
    return 0;
}

} // namespace lumetra
