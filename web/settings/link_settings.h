#pragma once
// The seed and the settings that a page's link carries,
//   ?seed=7&object-size=20&shapes=star6&rotations=clockwise&zoom=all
// each named and written as `lumetra render` takes it on its command line
// (the option without its dashes; connect-dots=on or off, as a link must
// also be able to turn it off). They are put over the stored settings, as the
// tool puts its options over the settings file, so that a link draws the same
// figure for whoever opens it. A text that the tool would refuse is refused
// here with the tool's reason.
#include <cstdint>
#include <string>

#include "settings/record/saver_settings.h"

namespace lumetra {

enum class LinkSetting {
    ImagesPerSec, // 1 to 1000
    ObjectSize,   // percent, 0 to 500
    EndDelay,     // seconds, 0 to 60
    ConnectDots,  // on or off
    Colour,       // high, medium or low
    Shapes,       // a list of shapes, or all
    Rotations,    // a list of rotations, or all
    Zoom,         // a list of zoom options, all or none
};
constexpr int linkSettingCount = 8;

// The parameter's name: images-per-sec, object-size, ..., zoom.
const char* linkSettingName(LinkSetting setting);

// Puts the value that a link's text gives into its field. Returns false,
// changing nothing, for a text that is no value of the setting or one out of
// the dialog's range; problem then says so, as "object-size=900: Entry must
// be between 0 and 500 %".
bool applyLinkText(SaverSettings& settings, LinkSetting setting, const std::string& text, std::string& problem);

// The field as a link writes it; empty for a value that a link cannot carry
// (a stored number beyond the dialog's range, a set without a usable bit).
std::string linkTextOf(const SaverSettings& settings, LinkSetting setting);

// A link's seed: decimal, or hexadecimal after 0x, from 0 to 4294967295.
bool readLinkSeed(const std::string& text, std::uint32_t& seed, std::string& problem);

} // namespace lumetra
