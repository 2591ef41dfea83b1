#include "portable/tool/tool_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstring>

#include "portable/raster/framebuffer.h"
#include "settings/dialog/configuration_dialog.h"

namespace lumetra {

const NumberOption numberOptions[3] = {
    {"--images-per-sec", ControlImagesPerSec, "N", "Images per second"},
    {"--object-size", ControlObjectSize, "P", "Object size in percent of the smaller side"},
    {"--end-delay", ControlEndDelay, "S", "Seconds the finished figure stays"},
};

namespace {
constexpr std::uint64_t maxPixels = std::uint64_t{1} << 26;

template <typename Number>
bool parseNumber(const std::string& text, Number& value)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        first += 2;
        base = 16;
    }
    if (first == last)
        return false;
    auto result = std::from_chars(first, last, value, base);
    return result.ec == std::errc() && result.ptr == last;
}

// A number in one of the dialog's boxes: out of range gets the box's own warning.
bool parseBoxNumber(const NumberOption& number, const std::string& text, long long& value, std::string& error)
{
    const NumberBox& box = *numberBoxFor(number.controlId);
    const std::string said = std::string(number.option) + " " + text + ": ";
    if (!parseNumber(text, value)) {
        error = said + "not a whole number";
        return false;
    }
    if (value < static_cast<long long>(box.lowest) || value > static_cast<long long>(box.highest)) {
        error = said + box.warning;
        return false;
    }
    return true;
}

bool parseSize(const std::string& text, int& width, int& height, std::string& error)
{
    const std::size_t x = text.find_first_of("xX");
    unsigned w = 0, h = 0;
    if (x == std::string::npos || !parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) {
        error = "--size " + text + ": expected WIDTHxHEIGHT, for instance 800x600";
        return false;
    }
    // The window of every run is a framebuffer in memory, so its sides are those
    // that the software surface holds.
    if (w < 1 || h < 1 || w > static_cast<unsigned>(MaxFramebufferSide) || h > static_cast<unsigned>(MaxFramebufferSide)) {
        error = "--size " + text + ": each side must be 1 to " + std::to_string(MaxFramebufferSide) + " pixels";
        return false;
    }
    if (static_cast<std::uint64_t>(w) * h > maxPixels) {
        error = "--size " + text + ": at most " + std::to_string(maxPixels) + " pixels";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool parseStoredNumber(const std::string& text, std::pair<StoredValue, std::uint32_t>& entry, std::string& error)
{
    const std::size_t equals = text.find('=');
    StoredValue value{};
    if (equals == std::string::npos || !storedValueFromName(text.substr(0, equals).c_str(), value)) {
        error = "--set " + text + ": expected Name=Value with one of the names RadiusFactor, ImagesPerSec, "
                "JoinTheDots, ObjectShape, ObjectRotation, ColourOption, ZoomOption, EndDelay";
        return false;
    }
    const std::string number = text.substr(equals + 1);
    std::uint32_t unsignedNumber = 0;
    std::int32_t signedNumber = 0;
    if (parseNumber(number, unsignedNumber)) {
        entry = {value, unsignedNumber};
    } else if (parseNumber(number, signedNumber)) {
        entry = {value, static_cast<std::uint32_t>(signedNumber)}; // as the registry holds it
    } else {
        error = "--set " + text + ": the value must be a 32-bit number (decimal, or hexadecimal after 0x)";
        return false;
    }
    return true;
}
} // namespace

void addSettingsOptions(CLI::App& command, RunOptions& options)
{
    command.add_option("--settings", options.settingsFile, "Settings file to load instead of the user's own")
        ->type_name("FILE");
    command.add_flag("--defaults", options.defaults, "Use the initial settings, ignoring any settings file");
    std::string* const numberTexts[3] = {&options.imagesPerSecText, &options.objectSizeText, &options.endDelayText};
    for (int i = 0; i < 3; ++i) {
        command.add_option(numberOptions[i].option, *numberTexts[i], numberOptionHelp(numberOptions[i]))
            ->type_name(numberOptions[i].typeName);
    }
    command.add_flag("--connect-dots", options.connectDots, "Draw the corners' trails instead of outlines");
    command.add_option("--colour", options.colourText, "Colour option: high, medium or low")->type_name("NAME");
    command.add_option("--shapes", options.shapesText, listOptionHelp("Shapes a cycle may choose", shapeChoices))
        ->type_name("LIST");
    command.add_option("--rotations", options.rotationsText, listOptionHelp("Rotations", rotationChoices))
        ->type_name("LIST");
    command.add_option("--zoom", options.zoomText, listOptionHelp("Zoom options", zoomChoices))->type_name("LIST");
    command.add_option("--set", options.setTexts,
                       "Set one stored value by its registry name, unchecked, e.g. --set ImagesPerSec=0")
        ->type_name("NAME=VALUE");
}

void addRunOptions(CLI::App& command, RunOptions& options, bool withDuration)
{
    command.add_option("--size", options.sizeText, "Client area, default 800x600")->type_name("WxH");
    command.add_option("--seed", options.seedText, "Random seed (default: the current time in seconds)")
        ->type_name("N");
    if (withDuration) {
        auto* cycles = command.add_option("--cycles", options.cyclesText, "Run N cycles of 361 ticks")
                           ->type_name("N");
        auto* ticks = command.add_option("--ticks", options.ticksText, "Run N ticks")->type_name("N");
        cycles->excludes(ticks);
    }
    addSettingsOptions(command, options);
}

bool finishRunOptions(RunOptions& options, std::string& error)
{
    if (!options.sizeText.empty() && !parseSize(options.sizeText, options.width, options.height, error))
        return false;
    if (!options.seedText.empty()) {
        std::uint32_t seed = 0;
        if (!parseNumber(options.seedText, seed)) {
            error = "--seed " + options.seedText + ": expected a number from 0 to 4294967295";
            return false;
        }
        options.seed = seed;
    }
    if (!options.cyclesText.empty()) {
        std::uint64_t cycles = 0;
        if (!parseNumber(options.cyclesText, cycles) || cycles < 1 || cycles > (std::uint64_t{1} << 40)) {
            error = "--cycles " + options.cyclesText + ": expected a number of cycles from 1";
            return false;
        }
        options.cycles = cycles;
    }
    if (!options.ticksText.empty()) {
        std::uint64_t ticks = 0;
        if (!parseNumber(options.ticksText, ticks) || ticks > (std::uint64_t{1} << 48)) {
            error = "--ticks " + options.ticksText + ": expected a number of ticks from 0";
            return false;
        }
        options.ticks = ticks;
    }
    long long number = 0;
    if (!options.imagesPerSecText.empty()) {
        if (!parseBoxNumber(numberOptions[0], options.imagesPerSecText, number, error))
            return false;
        options.imagesPerSec = static_cast<std::uint32_t>(number);
    }
    if (!options.objectSizeText.empty()) {
        if (!parseBoxNumber(numberOptions[1], options.objectSizeText, number, error))
            return false;
        options.objectSizePercent = static_cast<std::uint32_t>(number);
    }
    if (!options.endDelayText.empty()) {
        if (!parseBoxNumber(numberOptions[2], options.endDelayText, number, error))
            return false;
        options.endDelay = static_cast<std::int32_t>(number);
    }
    if (!options.colourText.empty()) {
        std::int32_t colour = 0;
        if (!colourFromName(options.colourText, colour)) {
            error = "--colour " + options.colourText + ": expected high, medium or low";
            return false;
        }
        options.colourOption = colour;
    }
    std::uint32_t bits = 0;
    if (!options.shapesText.empty()) {
        if (!readListOption("--shapes", shapeChoices, options.shapesText, bits, error))
            return false;
        options.shapes = bits;
    }
    if (!options.rotationsText.empty()) {
        if (!readListOption("--rotations", rotationChoices, options.rotationsText, bits, error))
            return false;
        options.rotations = bits;
    }
    if (!options.zoomText.empty()) {
        if (!readListOption("--zoom", zoomChoices, options.zoomText, bits, error))
            return false;
        options.zoomOptions = bits;
    }
    for (const std::string& text : options.setTexts) {
        std::pair<StoredValue, std::uint32_t> entry;
        if (!parseStoredNumber(text, entry, error))
            return false;
        options.storedNumbers.push_back(entry);
    }
    return true;
}

void applySettingsOptions(const RunOptions& options, SaverSettings& settings)
{
    // Raw stored numbers first, converted as a load converts them; the options
    // in the dialog's units then stand over them.
    for (const auto& [value, number] : options.storedNumbers) {
        if (!applyStoredNumber(settings, value, number))
            applyMissingNumber(settings, value);
    }
    if (options.imagesPerSec)
        settings.stepInterval = stepIntervalFromImagesPerSec(*options.imagesPerSec);
    if (options.objectSizePercent)
        settings.radiusFactor = radiusFactorFromPercent(*options.objectSizePercent);
    if (options.endDelay)
        settings.endDelay = *options.endDelay;
    if (options.connectDots)
        settings.joinTheDots = 1;
    if (options.colourOption)
        settings.colourOption = *options.colourOption;
    if (options.shapes)
        settings.objectShape = *options.shapes;
    if (options.rotations)
        settings.objectRotation = *options.rotations;
    if (options.zoomOptions)
        settings.zoomOption = *options.zoomOptions;
}

std::uint64_t requestedTicks(const RunOptions& options)
{
    if (options.ticks)
        return *options.ticks;
    return (options.cycles ? *options.cycles : 1) * 361;
}

std::string numberOptionHelp(const NumberOption& option)
{
    const NumberBox& box = *numberBoxFor(option.controlId);
    return std::string(option.what) + ", " + std::to_string(box.lowest) + " to " + std::to_string(box.highest);
}

std::string listOptionHelp(const char* what, const ChoiceGroup& group)
{
    return std::string(what) + ": " + choiceListWords(group);
}

bool readListOption(const char* option, const ChoiceGroup& group, const std::string& text, std::uint32_t& bits,
                    std::string& error)
{
    std::string badName;
    if (readChoiceList(group, text, bits, badName))
        return true;
    const std::string words = choiceListWords(group);
    if (text.empty())
        error = std::string(option) + ": the list is empty (names: " + words + ")";
    else
        error = std::string(option) + " " + text + ": unknown name '" + badName + "' (one of: " + words + ")";
    return false;
}

} // namespace lumetra
