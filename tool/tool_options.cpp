/*
 * Turns the words given to the tool's options into checked numbers and choices, and lays those
 * over the saver's settings. The work has three stages that must run in order. The add functions
 * register options whose callbacks only keep the text, finishRunOptions converts that text after
 * the parse, and applySettingsOptions writes the results into a loaded SaverSettings. An option
 * that was not given stays an empty optional through all three, which is how a loaded setting
 * survives untouched. Conversion stops at the first bad value and leaves a one-line message in
 * error.
 */
#include "tool/tool_options.h"

#include <CLI/CLI.hpp>
#include <cstring>

#include "surface/framebuffer.h"
#include "settings/dialog/configuration_dialog.h"
#include "settings/record/number_text.h"

namespace lumetra {

// The order is a contract: addNumberOptions pairs these entries by index with the texts it is
// given, and finishRunOptions reads entries 0, 1 and 2 as images, size and delay. Each controlId
// must be one that numberBoxFor knows, since its result is dereferenced without a check.
const NumberOption numberOptions[3] = {
    {"--images-per-sec", ControlImagesPerSec, "N", "Images per second"},
    {"--object-size", ControlObjectSize, "P", "Object size in percent of the smaller side"},
    {"--end-delay", ControlEndDelay, "S", "Seconds the finished figure stays"},
};

namespace {
// 67108864 pixels, which 8192x8192 reaches exactly. At the four bytes a pixel that main counts in
// its memory message, that is 256 MiB.
constexpr std::uint64_t maxPixels = std::uint64_t{1} << 26;
// The longest runs: 2^40 cycles or 2^48 ticks, years of ticks even on the
// virtual clock, and far from where a count of ticks could overflow.
constexpr std::uint64_t mostCycles = std::uint64_t{1} << 40;
constexpr std::uint64_t mostTicks = std::uint64_t{1} << 48;


// An option and its value as a message names them; an empty value shows as ''.
std::string said(const std::string& option, const std::string& text)
{
    return option + " " + (text.empty() ? std::string("''") : text);
}
} // namespace

// The range is left to the caller; value may be used only when this returns true, and error is
// written only when it returns false.
bool readOptionNumber(const char* option, const std::string& text, long long& value, std::string& error)
{
    if (readNumberText(text, value))
        return true;
    error = said(option, text) + ": not a whole number (decimal, or hexadecimal after 0x)";
    return false;
}

namespace {

// A number in one of the dialog's boxes: out of range gets the box's own warning.
bool parseBoxNumber(const NumberOption& number, const std::string& text, long long& value, std::string& error)
{
    const NumberBox& box = *numberBoxFor(number.controlId);
    const std::string what = said(number.option, text) + ": ";
    if (!readOptionNumber(number.option, text, value, error))
        return false;
    // Both bounds are themselves allowed. The comparison is made in long long so that a negative
    // entry stays negative and falls below the lowest, instead of wrapping to a large unsigned
    // number.
    if (value < static_cast<long long>(box.lowest) || value > static_cast<long long>(box.highest)) {
        error = what + box.warning;
        return false;
    }
    return true;
}

// Digits alone: a number, however large.
bool isDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Writes width and height only when every check has passed, so a refused size leaves the caller's
// values as they were.
bool parseSize(const std::string& text, int& width, int& height, std::string& error)
{
    // The first x splits the text, and the digit test then refuses anything odd in either half:
    // 800x600x2 leaves "600x2" as the height, and 0x10x20 leaves "10x20".
    const std::size_t x = text.find_first_of("xX");
    const std::string widthText = x == std::string::npos ? text : text.substr(0, x);
    const std::string heightText = x == std::string::npos ? "" : text.substr(x + 1);
    if (x == std::string::npos || !isDigits(widthText) || !isDigits(heightText)) {
        error = said("--size", text) + ": expected WIDTHxHEIGHT, for instance 800x600";
        return false;
    }
    // A side of more digits than any number here holds is too large, not malformed.
    unsigned w = 0, h = 0;
    // The largest unsigned stands in for a side that cannot be read, so the range check below
    // refuses it with the message about pixels and not the one about the form.
    if (!readNumberText(widthText, w))
        w = ~0u;
    if (!readNumberText(heightText, h))
        h = ~0u;
    // The window of every run is a framebuffer in memory, so its sides are those
    // that the software surface holds.
    if (w < 1 || h < 1 || w > static_cast<unsigned>(MaxFramebufferSide) || h > static_cast<unsigned>(MaxFramebufferSide)) {
        error = "--size " + text + ": each side must be 1 to " + std::to_string(MaxFramebufferSide) + " pixels";
        return false;
    }
    // Two sides that are each in range can still make too large a window: 10000x10000 is 100000000
    // pixels. One factor is widened first so that the product is formed in 64 bits and cannot
    // wrap.
    if (static_cast<std::uint64_t>(w) * h > maxPixels) {
        error = "--size " + text + ": at most " + std::to_string(maxPixels) + " pixels";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Splits at the first equals sign and checks only that the name is known and the number fits 32
// bits; no dialog range applies here.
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
    // Unsigned is tried first to take the whole range up to 4294967295, and signed then catches
    // the negatives: -1 fails the first reading, passes the second and is kept as 4294967295.
    if (readNumberText(number, unsignedNumber)) {
        entry = {value, unsignedNumber};
    } else if (readNumberText(number, signedNumber)) {
        entry = {value, static_cast<std::uint32_t>(signedNumber)}; // as the registry holds it
    } else {
        error = "--set " + text + ": the value must be a 32-bit number (decimal, or hexadecimal after 0x)";
        return false;
    }
    return true;
}
} // namespace

// The callback holds a reference to text, so the optional must outlive the parse. It is set only
// when the option appears, which keeps an option given an empty word apart from one not given at
// all.
CLI::Option* addTextOption(CLI::App& command, const std::string& name, std::optional<std::string>& text,
                           const std::string& help)
{
    return command.add_option_function<std::string>(
        name, [&text](const std::string& value) { text = value; }, help);
}

// The pointers must be non-null and stand in the order of numberOptions.
void addNumberOptions(CLI::App& command, const std::array<std::optional<std::string>*, 3>& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        addTextOption(command, numberOptions[i].option, *texts[i], numberOptionHelp(numberOptions[i]))
            ->type_name(numberOptions[i].typeName);
    }
}

// The list options take their help from the same choice groups that readChoices checks against,
// but the colour names are spelled out by hand both here and in its message, so a change to them
// has to be made in both places.
void addChoiceOptions(CLI::App& command, ChoiceTexts& texts)
{
    addTextOption(command, "--colour", texts.colour, "Colour option: high, medium or low")->type_name("NAME");
    addTextOption(command, "--shapes", texts.shapes, listOptionHelp("Shapes a cycle may choose", shapeChoices))
        ->type_name("LIST");
    addTextOption(command, "--rotations", texts.rotations, listOptionHelp("Rotations", rotationChoices))
        ->type_name("LIST");
    addTextOption(command, "--zoom", texts.zoom, listOptionHelp("Zoom options", zoomChoices))->type_name("LIST");
}

// A choice whose option was not given is left alone. On failure the choices read before the bad
// one have already been stored, so the caller must not use them.
bool readChoices(const ChoiceTexts& texts, Choices& choices, std::string& error)
{
    if (texts.colour) {
        std::int32_t colour = 0;
        if (!colourFromName(*texts.colour, colour)) {
            error = said("--colour", *texts.colour) + ": expected high, medium or low";
            return false;
        }
        choices.colour = colour;
    }
    // Each row refers to its text and its target by reference, so assigning to list.bits in the
    // loop writes straight into choices.
    const struct {
        const char* option;
        const ChoiceGroup& group;
        const std::optional<std::string>& text;
        std::optional<std::uint32_t>& bits;
    } lists[] = {
        {"--shapes", shapeChoices, texts.shapes, choices.shapes},
        {"--rotations", rotationChoices, texts.rotations, choices.rotations},
        {"--zoom", zoomChoices, texts.zoom, choices.zoom},
    };
    for (const auto& list : lists) {
        std::uint32_t bits = 0;
        if (!list.text)
            continue;
        if (!readListOption(list.option, list.group, *list.text, bits, error))
            return false;
        list.bits = bits;
    }
    return true;
}

void addSettingsOptions(CLI::App& command, RunOptions& options)
{
    CLI::Option* settings =
        addTextOption(command, "--settings", options.settingsFile, "Settings file to load instead of the user's own")
            ->type_name("FILE");
    // One excludes call is enough, as CLI11 records the exclusion on both options.
    command.add_flag("--defaults", options.defaults, "Use the initial settings, ignoring any settings file")
        ->excludes(settings);
    addNumberOptions(command, {&options.imagesPerSecText, &options.objectSizeText, &options.endDelayText});
    command.add_flag("--connect-dots", options.connectDots, "Draw the corners' trails instead of outlines");
    addChoiceOptions(command, options.choiceTexts);
    command.add_option("--set", options.setTexts,
                       "Set one stored value by its registry name, unchecked, e.g. --set ImagesPerSec=0")
        ->type_name("NAME=VALUE");
}

void addRunOptions(CLI::App& command, RunOptions& options, bool withDuration)
{
    addTextOption(command, "--size", options.sizeText, "Client area, default 800x600")->type_name("WxH");
    addTextOption(command, "--seed", options.seedText, "Random seed (default: the current time in seconds)")
        ->type_name("N");
    if (withDuration) {
        auto* cycles = addTextOption(command, "--cycles", options.cyclesText, "Run N cycles of 361 ticks")
                           ->type_name("N");
        auto* ticks = addTextOption(command, "--ticks", options.ticksText, "Run N ticks")->type_name("N");
        cycles->excludes(ticks);
    }
    addSettingsOptions(command, options);
}

// Call once, after the parse: the --set entries are appended to storedNumbers, so a second call
// would add them again. Checks run in this fixed order and not in that of the command line, so
// with a bad --seed and a bad --size the size is reported. On false, options may be partly
// converted.
bool finishRunOptions(RunOptions& options, std::string& error)
{
    if (options.settingsFile && options.settingsFile->empty()) {
        error = "--settings: the file name is empty";
        return false;
    }
    if (options.sizeText && !parseSize(*options.sizeText, options.width, options.height, error))
        return false;
    if (options.seedText) {
        std::uint32_t seed = 0;
        if (!readNumberText(*options.seedText, seed)) {
            error = said("--seed", *options.seedText) + ": expected a number from 0 to 4294967295";
            return false;
        }
        options.seed = seed;
    }
    if (options.cyclesText) {
        std::uint64_t cycles = 0;
        if (!readNumberText(*options.cyclesText, cycles) || cycles < 1 || cycles > mostCycles) {
            error = said("--cycles", *options.cyclesText) + ": expected a number of cycles from 1 to " +
                    std::to_string(mostCycles);
            return false;
        }
        options.cycles = cycles;
    }
    if (options.ticksText) {
        std::uint64_t ticks = 0;
        // Zero is accepted here, unlike for cycles: renderCommand then runs no tick and writes the
        // window as startVirtualRun left it.
        if (!readNumberText(*options.ticksText, ticks) || ticks > mostTicks) {
            error = said("--ticks", *options.ticksText) + ": expected a number of ticks from 0 to " +
                    std::to_string(mostTicks);
            return false;
        }
        options.ticks = ticks;
    }
    if (options.jobsText) {
        std::uint32_t jobs = 0;
        if (!readNumberText(*options.jobsText, jobs) || jobs < 1 || jobs > mostJobs) {
            error = said("--jobs", *options.jobsText) + ": expected a number of threads from 1 to " +
                    std::to_string(mostJobs);
            return false;
        }
        options.jobs = static_cast<int>(jobs);
    }
    // Shared by the three boxes below; parseBoxNumber fills it and checks its range before each
    // narrowing cast.
    long long number = 0;
    if (options.imagesPerSecText) {
        if (!parseBoxNumber(numberOptions[0], *options.imagesPerSecText, number, error))
            return false;
        options.imagesPerSec = static_cast<std::uint32_t>(number);
    }
    if (options.objectSizeText) {
        if (!parseBoxNumber(numberOptions[1], *options.objectSizeText, number, error))
            return false;
        options.objectSizePercent = static_cast<std::uint32_t>(number);
    }
    if (options.endDelayText) {
        if (!parseBoxNumber(numberOptions[2], *options.endDelayText, number, error))
            return false;
        options.endDelay = static_cast<std::int32_t>(number);
    }
    if (!readChoices(options.choiceTexts, options.choices, error))
        return false;
    // Kept in the order given, so when a name is repeated the later number is applied after the
    // earlier one.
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
        // A number that applyStoredNumber turns down is treated as if the value had not been
        // stored.
        if (!applyStoredNumber(settings, value, number))
            applyMissingNumber(settings, value);
    }
    // The settings hold a step interval and a radius factor, not the rate and percentage the user
    // types, so these two are converted while the end delay is copied as it is.
    if (options.imagesPerSec)
        settings.stepInterval = stepIntervalFromImagesPerSec(*options.imagesPerSec);
    if (options.objectSizePercent)
        settings.radiusFactor = radiusFactorFromPercent(*options.objectSizePercent);
    if (options.endDelay)
        settings.endDelay = *options.endDelay;
    // The flag can only switch this on; without it, the loaded value or one from --set stands.
    if (options.connectDots)
        settings.joinTheDots = 1;
    if (options.choices.colour)
        settings.colourOption = *options.choices.colour;
    // A list replaces the whole bit set and does not add to the loaded one.
    if (options.choices.shapes)
        settings.objectShape = *options.choices.shapes;
    if (options.choices.rotations)
        settings.objectRotation = *options.choices.rotations;
    if (options.choices.zoom)
        settings.zoomOption = *options.choices.zoom;
}

// Ticks win over cycles, and with neither the run is one cycle of 361 ticks; --cycles 3 gives
// 1083. With cycles capped at 2^40 the product stays below 2^49, well inside 64 bits.
std::uint64_t requestedTicks(const RunOptions& options)
{
    if (options.ticks)
        return *options.ticks;
    return (options.cycles ? *options.cycles : 1) * 361;
}

// The limits come from the same box that parseBoxNumber checks, so the help and the check agree.
std::string numberOptionHelp(const NumberOption& option)
{
    const NumberBox& box = *numberBoxFor(option.controlId);
    return std::string(option.what) + ", " + std::to_string(box.lowest) + " to " + std::to_string(box.highest);
}

std::string listOptionHelp(const char* what, const ChoiceGroup& group)
{
    return std::string(what) + ": " + choiceListWords(group);
}

// Use bits only when this returns true.
bool readListOption(const char* option, const ChoiceGroup& group, const std::string& text, std::uint32_t& bits,
                    std::string& error)
{
    std::string badName;
    if (readChoiceList(group, text, bits, badName))
        return true;
    const std::string words = choiceListWords(group);
    // An empty list has no bad name to quote, so it gets a message of its own.
    if (text.empty())
        error = std::string(option) + ": the list is empty (names: " + words + ")";
    else
        error = std::string(option) + " " + text + ": unknown name '" + badName + "' (one of: " + words + ")";
    return false;
}

} // namespace lumetra
