#pragma once
// The settings that a page's link carries (?seed=7&object-size=20&shapes=...),
// each in the configuration dialog's units, as `lumetra render` takes them on
// its command line. They are put over the stored settings, as the tool puts
// its options over the settings file, so a link draws the same figure for
// whoever opens it.
#include <cstdint>

#include "settings/record/saver_settings.h"

namespace lumetra {

enum class LinkSetting {
    ImagesPerSec, // 1 to 1000
    ObjectSize,   // percent, 0 to 500
    EndDelay,     // seconds, 0 to 60
    ConnectDots,  // 0 or 1
    Colour,       // the colour floor: 10, 30 or 50
    Shapes,       // bits of ShapeAll, at least one
    Rotations,    // bits of RotateAll, at least one
    Zoom,         // bits of ZoomAll, or none
};
constexpr int linkSettingCount = 8;

// Puts the value into its field. Returns false, changing nothing, for a value
// that the dialog's boxes or the tool's options would refuse.
bool applyLinkSetting(SaverSettings& settings, LinkSetting setting, std::int64_t value);

// The value that a link gives for the field.
std::int64_t linkSettingOf(const SaverSettings& settings, LinkSetting setting);

} // namespace lumetra
