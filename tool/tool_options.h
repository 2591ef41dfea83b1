#pragma once
// The options that every saver run of the lumetra tool shares: the window, the
// seed, how long to run, and the settings in the configuration dialog's units.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/record/choice_names.h"
#include "settings/record/saver_settings.h"

namespace CLI {
class App;
class Option;
}

namespace lumetra {

// The dialog's colour buttons and its shape, rotation and zoom boxes as
// options, as typed: unset, left as they are; an empty text is kept (and
// refused, as any bad value is).
struct ChoiceTexts {
    std::optional<std::string> colour, shapes, rotations, zoom;
    bool any() const { return colour || shapes || rotations || zoom; }
};
// The same, read: a colour option's number and the boxes' bits.
struct Choices {
    std::optional<std::int32_t> colour;
    std::optional<std::uint32_t> shapes, rotations, zoom;
};

struct RunOptions {
    int width = 800;
    int height = 600;
    std::optional<std::uint32_t> seed;     // default: the calendar time in seconds
    std::optional<std::uint64_t> cycles;   // cycles of 361 ticks
    std::optional<std::uint64_t> ticks;
    std::optional<std::string> settingsFile; // not given: the user's own settings file
    bool defaults = false;                 // run on the initial values alone

    // Settings changes, applied after the settings are loaded.
    std::optional<std::uint32_t> imagesPerSec;
    std::optional<std::uint32_t> objectSizePercent;
    std::optional<std::int32_t> endDelay;
    bool connectDots = false;
    Choices choices;
    std::vector<std::pair<StoredValue, std::uint32_t>> storedNumbers; // --set Name=Value

    // render's threads for the PNG encoding; not given: the cores the
    // process may run on.
    std::optional<int> jobs;

    // What was typed, checked after parsing so that each error names its
    // option. An option given with an empty value holds an empty text, which
    // is refused like any other bad value (it is not the option left out).
    std::optional<std::string> sizeText, seedText, cyclesText, ticksText;
    std::optional<std::string> imagesPerSecText, objectSizeText, endDelayText, jobsText;
    ChoiceTexts choiceTexts;
    std::vector<std::string> setTexts;
};

// An option whose value is kept as typed, an empty one included.
CLI::Option* addTextOption(CLI::App& command, const std::string& name, std::optional<std::string>& text,
                           const std::string& help);

// The three number options, in numberOptions' order, each kept as typed.
void addNumberOptions(CLI::App& command, const std::array<std::optional<std::string>*, 3>& texts);
// --colour, --shapes, --rotations and --zoom, for every command that takes them.
void addChoiceOptions(CLI::App& command, ChoiceTexts& texts);
// Reads what was typed; on a bad value false with a message that names the option.
bool readChoices(const ChoiceTexts& texts, Choices& choices, std::string& error);

// Adds the run options to a subcommand.
void addRunOptions(CLI::App& command, RunOptions& options, bool withDuration);
// Adds only the settings options (for commands that edit or show settings).
void addSettingsOptions(CLI::App& command, RunOptions& options);

// Checks and converts what was typed. On a bad value returns false with a
// message that names the option.
bool finishRunOptions(RunOptions& options, std::string& error);

// Puts the requested changes into the settings, after they were loaded.
void applySettingsOptions(const RunOptions& options, SaverSettings& settings);

// The most threads --jobs takes.
constexpr int mostJobs = 256;

// The ticks that the options ask for: N cycles of 361, N ticks, or one cycle.
std::uint64_t requestedTicks(const RunOptions& options);

// The three numbers of the configuration dialog as options: each reads its
// range and its warning from the dialog's own number box.
struct NumberOption {
    const char* option;   // "--images-per-sec"
    int controlId;        // the dialog's box
    const char* typeName; // "N" in the help
    const char* what;     // "Images per second"
};
extern const NumberOption numberOptions[3];
// The one reading of a number option's text, for every command: decimal
// digits, or hexadecimal digits after 0x; false with a message that names the
// option otherwise (an empty text included).
bool readOptionNumber(const char* option, const std::string& text, long long& value, std::string& error);

// "Images per second, 1 to 1000": the option's help, with the box's range.
std::string numberOptionHelp(const NumberOption& option);

// The help of a list option: what it chooses, then the words it takes.
std::string listOptionHelp(const char* what, const ChoiceGroup& group);

// A list option's text as the group's bits; on an unknown name, false with a
// message that names the option and the words it takes.
bool readListOption(const char* option, const ChoiceGroup& group, const std::string& text, std::uint32_t& bits,
                    std::string& error);

} // namespace lumetra
