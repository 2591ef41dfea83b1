#include "web/settings/link_settings.h"

#include "settings/dialog/configuration_dialog.h"
#include "settings/record/choice_names.h"
#include "settings/record/number_text.h"

namespace lumetra {
namespace {
const char* const names[linkSettingCount] = {
    "images-per-sec", "object-size", "end-delay", "connect-dots", "colour", "shapes", "rotations", "zoom",
};


const NumberBox& boxOf(LinkSetting setting)
{
    const int ids[3] = {ControlImagesPerSec, ControlObjectSize, ControlEndDelay};
    return *numberBoxFor(ids[static_cast<int>(setting)]);
}

const ChoiceGroup& groupOf(LinkSetting setting)
{
    return setting == LinkSetting::Shapes ? shapeChoices : setting == LinkSetting::Rotations ? rotationChoices
                                                                                             : zoomChoices;
}

bool inBox(const NumberBox& box, long long value)
{
    return value >= static_cast<long long>(box.lowest) && value <= static_cast<long long>(box.highest);
}
} // namespace

const char* linkSettingName(LinkSetting setting) { return names[static_cast<int>(setting)]; }

bool applyLinkText(SaverSettings& settings, LinkSetting setting, const std::string& text, std::string& problem)
{
    const std::string said = std::string(linkSettingName(setting)) + "=" + text + ": ";
    switch (setting) {
    case LinkSetting::ImagesPerSec:
    case LinkSetting::ObjectSize:
    case LinkSetting::EndDelay: {
        const NumberBox& box = boxOf(setting);
        long long value = 0;
        if (!readNumberText(text, value)) {
            problem = said + "not a whole number";
            return false;
        }
        if (!inBox(box, value)) {
            problem = said + box.warning;
            return false;
        }
        const auto number = static_cast<std::uint32_t>(value);
        if (setting == LinkSetting::ImagesPerSec)
            settings.stepInterval = stepIntervalFromImagesPerSec(number);
        else if (setting == LinkSetting::ObjectSize)
            settings.radiusFactor = radiusFactorFromPercent(number);
        else
            settings.endDelay = static_cast<std::int32_t>(number);
        return true;
    }
    case LinkSetting::ConnectDots:
        if (text != "on" && text != "off") {
            problem = said + "expected on or off";
            return false;
        }
        settings.joinTheDots = text == "on" ? 1 : 0;
        return true;
    case LinkSetting::Colour:
        if (!colourFromName(text, settings.colourOption)) {
            problem = said + "expected high, medium or low";
            return false;
        }
        return true;
    case LinkSetting::Shapes:
    case LinkSetting::Rotations:
    case LinkSetting::Zoom: {
        const ChoiceGroup& group = groupOf(setting);
        std::uint32_t bits = 0;
        std::string badName;
        if (!readChoiceList(group, text, bits, badName)) {
            problem = said + (text.empty() ? "the list is empty" : "unknown name '" + badName + "'") +
                      " (one of: " + choiceListWords(group) + ")";
            return false;
        }
        if (setting == LinkSetting::Shapes)
            settings.objectShape = bits;
        else if (setting == LinkSetting::Rotations)
            settings.objectRotation = bits;
        else
            settings.zoomOption = bits;
        return true;
    }
    }
    return false;
}

std::string linkTextOf(const SaverSettings& settings, LinkSetting setting)
{
    switch (setting) {
    case LinkSetting::ImagesPerSec:
    case LinkSetting::ObjectSize:
    case LinkSetting::EndDelay: {
        const long long value = setting == LinkSetting::ImagesPerSec ? imagesPerSecFromStepInterval(settings.stepInterval)
                                : setting == LinkSetting::ObjectSize ? percentFromRadiusFactor(settings.radiusFactor)
                                                                     : settings.endDelay;
        return inBox(boxOf(setting), value) ? std::to_string(value) : std::string();
    }
    case LinkSetting::ConnectDots:
        // The engine draws trails for 1 alone.
        return settings.joinTheDots == 1 ? "on" : "off";
    case LinkSetting::Colour:
        for (const ColourChoice& choice : colourChoices) {
            if (settings.colourOption == choice.floor)
                return choice.name;
        }
        return std::string(); // a stored floor that no button gives
    case LinkSetting::Shapes:
    case LinkSetting::Rotations:
    case LinkSetting::Zoom: {
        const ChoiceGroup& group = groupOf(setting);
        const std::uint32_t bits = setting == LinkSetting::Shapes      ? settings.objectShape
                                   : setting == LinkSetting::Rotations ? settings.objectRotation
                                                                       : settings.zoomOption;
        if ((bits & ~group.all) != 0 || (bits == 0 && !group.noneIsEmpty))
            return std::string();
        return choiceNamesOf(group, bits);
    }
    }
    return std::string();
}

bool readLinkSeed(const std::string& text, std::uint32_t& seed, std::string& problem)
{
    if (!readNumberText(text, seed)) {
        problem = "seed=" + text + ": expected a number from 0 to 4294967295";
        return false;
    }
    return true;
}

} // namespace lumetra
