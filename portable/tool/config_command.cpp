#include "portable/tool/config_command.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "settings/record/choice_bits.h"
#include "portable/settings_file/settings_file.h"
#include "portable/settings_file/settings_lock.h"
#include "portable/tool/tool_options.h"
#include "settings/dialog/configuration_dialog.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
constexpr int usageError = 2;

// The dialog's controls held in memory. A number box reports a new text at
// once, as an edit box does, so that its check runs on it.
class ToolControls : public DialogControls {
public:
    explicit ToolControls(SettingsKey& key) : key(key) {}

    void setChecked(int id, bool checked) override { checks[id] = checked; }
    bool isChecked(int id) override { return checks[id]; }
    bool readNumber(int id, std::int32_t& number) override { return numberFromBoxText(texts[id], number); }
    void writeNumber(int id, std::uint32_t number) override { setText(id, std::to_string(number)); }
    void showWarning(const char* text, const char* caption) override { warnings.push_back({text, caption}); }

    void setText(int id, const std::string& text)
    {
        texts[id] = text;
        // The checks put a number back at most once; the limit only keeps a
        // fault there from running away.
        if (nesting >= 4)
            return;
        ++nesting;
        configurationDialogCommand(*this, key, id);
        --nesting;
    }

    struct Warning {
        std::string text, caption;
    };
    std::map<int, bool> checks;
    std::map<int, std::string> texts;
    std::vector<Warning> warnings;

private:
    SettingsKey& key;
    int nesting = 0;
};

// The settings file, noting whether any save failed, which the dialog itself
// never says but a command line should.
class WatchedKey : public SettingsKey {
public:
    explicit WatchedKey(SettingsKey& inner) : inner(inner) {}
    bool openExisting() override { return inner.openExisting(); }
    bool createOrOpen() override { return note(inner.createOrOpen()); }
    bool readNumber(const char* name, std::uint32_t& number) override { return inner.readNumber(name, number); }
    bool writeNumber(const char* name, std::uint32_t number) override { return note(inner.writeNumber(name, number)); }
    void close() override { inner.close(); }

    bool failed = false;

private:
    bool note(bool done)
    {
        failed = failed || !done;
        return done;
    }
    SettingsKey& inner;
};

// A list of names as `lumetra render` takes it: names of the group, "all",
// and for the zoom also "none".
bool parseNames(const char* option, const std::string& text, const BitName* names, int count, bool withNone,
                std::uint32_t all, std::uint32_t& bits, std::string& error)
{
    bits = 0;
    std::string choices;
    for (int i = 0; i < count; ++i)
        choices += std::string(i ? " " : "") + names[i].name;
    choices += withNone ? " none all" : " all";
    if (text.empty()) {
        error = std::string(option) + ": the list is empty (names: " + choices + ")";
        return false;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string name = text.substr(start, comma - start);
        bool known = name == "all" || (withNone && name == "none");
        if (name == "all")
            bits |= all;
        for (int i = 0; i < count; ++i) {
            if (name == names[i].name) {
                bits |= names[i].bit;
                known = true;
            }
        }
        if (!known) {
            error = std::string(option) + " " + text + ": unknown name '" + name + "' (one of: " + choices + ")";
            return false;
        }
        start = comma + 1;
    }
    return true;
}

void setBoxes(ToolControls& controls, const DialogBox* boxes, int count, std::uint32_t bits)
{
    for (int i = 0; i < count; ++i)
        controls.setChecked(boxes[i].id, (bits & boxes[i].value) != 0);
}

// A sign and digits, nothing else: a box would read "12a" as 12, but on a
// command line it is a slip.
bool isWholeNumber(const std::string& text)
{
    std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (at == text.size())
        return false;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
    }
    return true;
}

// What the options ask for, checked before the settings file is touched.
struct Changes {
    std::optional<int> colourButton;
    std::optional<std::uint32_t> shapes, rotations, zoom;
};

bool readChanges(const ConfigOptions& options, Changes& changes, std::string& error)
{
    // The boxes take only digits from the keyboard; an empty text is an emptied box.
    const std::pair<const char*, const std::optional<std::string>*> numbers[3] = {
        {"--images-per-sec", &options.imagesPerSec},
        {"--object-size", &options.objectSize},
        {"--end-delay", &options.endDelay},
    };
    for (const auto& [option, text] : numbers) {
        std::int32_t number = 0;
        if (*text && !(*text)->empty() && (!isWholeNumber(**text) || !numberFromBoxText(**text, number))) {
            error = std::string(option) + " " + **text +
                    ": not a 32-bit whole number (an empty text empties the box)";
            return false;
        }
    }
    if (options.colour) {
        for (const DialogBox& button : colourBoxes) {
            if (*options.colour == colourName(static_cast<std::int32_t>(button.value)))
                changes.colourButton = button.id;
        }
        if (!changes.colourButton) {
            error = "--colour " + *options.colour + ": expected high, medium or low";
            return false;
        }
    }
    std::uint32_t bits = 0;
    if (options.shapes) {
        if (!parseNames("--shapes", *options.shapes, shapeNames, 8, false, ShapeAll, bits, error))
            return false;
        changes.shapes = bits;
    }
    if (options.rotations) {
        if (!parseNames("--rotations", *options.rotations, rotationNames, 3, false, RotateAll, bits, error))
            return false;
        changes.rotations = bits;
    }
    if (options.zoom) {
        if (!parseNames("--zoom", *options.zoom, zoomNames, 9, true, ZoomAll, bits, error))
            return false;
        changes.zoom = bits;
    }
    return true;
}

bool anyChange(const ConfigOptions& options)
{
    return options.imagesPerSec || options.objectSize || options.endDelay || options.colour || options.shapes ||
           options.rotations || options.zoom || options.connectDots || options.noConnectDots || options.selectAll || options.selectNone;
}

// The command-line name of a box's bit in one of the name tables.
const char* nameOfBit(const BitName* names, int count, std::uint32_t bit)
{
    for (int i = 0; i < count; ++i) {
        if (names[i].bit == bit)
            return names[i].name;
    }
    return "?";
}

void printLine(const char* group, const std::string& control, const std::string& option)
{
    std::printf("%-16s %-28s %s\n", group, control.c_str(), option.c_str());
}

void printBoxes(ToolControls& controls, const char* group, const DialogBox* boxes, int count, const int* order,
                const char* option, const BitName* names, int nameCount)
{
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            const DialogBox& box = boxes[j];
            if (box.id != order[i])
                continue;
            printLine(group, std::string(controls.isChecked(box.id) ? "[x] " : "[ ] ") + box.label,
                      std::string(option) + " " + nameOfBit(names, nameCount, box.value));
        }
    }
}

// Every control that shows a setting, in the dialog's tab order.
void printDialog(ToolControls& controls, const std::string& path)
{
    std::printf("%-16s %s\n", "Settings file", path.c_str());
    const char* const numberOptions[3] = {"--images-per-sec", "--object-size", "--end-delay"};
    for (int i = 0; i < 3; ++i) {
        const NumberBox& box = numberBoxes[i];
        std::string label = box.label;
        label.resize(23, ' ');
        printLine("Display Options", label + controls.texts[box.id], numberOptions[i]);
    }
    for (const DialogBox& button : colourBoxes) {
        printLine("Colour Option", std::string(controls.isChecked(button.id) ? "(*) " : "( ) ") + button.label,
                  std::string("--colour ") + colourName(static_cast<std::int32_t>(button.value)));
    }
    const int rotationOrder[3] = {ControlRotateNone, ControlRotateClockwise, ControlRotateAnticlockwise};
    printBoxes(controls, "Rotation", rotationBoxes, 3, rotationOrder, "--rotations", rotationNames, 3);
    const int shapeOrder[8] = {ControlCircle, ControlStar4,   ControlStar6,    ControlStar8,
                               ControlSquare, ControlDiamond, ControlTriangle, ControlPyramid};
    printBoxes(controls, "Shapes", shapeBoxes, 8, shapeOrder, "--shapes", shapeNames, 8);
    printLine("Shapes", std::string(controls.isChecked(ControlConnectDots) ? "[x] " : "[ ] ") + "Connect Dots",
              "--connect-dots / --no-connect-dots");
    const int zoomOrder[9] = {ControlZoomVeryHigh,  ControlZoomHigh,       ControlZoomMedium,
                              ControlZoomLow,       ControlZoomOnePhase,   ControlZoomTwoPhase,
                              ControlZoomFourPhase, ControlZoomStartSmall, ControlZoomStartLarge};
    printBoxes(controls, "Zoom Options", zoomBoxes, 9, zoomOrder, "--zoom", zoomNames, 9);
}

void printWarning(const char* prefix, const ToolControls::Warning& warning)
{
    // As the message box shows it: the caption, then the text.
    std::fprintf(stderr, "lumetra: %s%s: %s\n", prefix, warning.caption.c_str(), warning.text.c_str());
}
} // namespace

void addConfigOptions(CLI::App& command, ConfigOptions& options)
{
    command.add_option("--settings", options.settingsFile, "Settings file to edit instead of the user's own")
        ->type_name("FILE");
    command.add_option_function<std::string>(
               "--images-per-sec", [&options](const std::string& text) { options.imagesPerSec = text; },
               "Images per second, 1 to 1000")
        ->type_name("N");
    command.add_option_function<std::string>(
               "--object-size", [&options](const std::string& text) { options.objectSize = text; },
               "Object size in percent of the smaller side, 0 to 500")
        ->type_name("P");
    command.add_option_function<std::string>(
               "--end-delay", [&options](const std::string& text) { options.endDelay = text; },
               "Seconds the finished figure stays, 0 to 60")
        ->type_name("S");
    CLI::Option* on = command.add_flag("--connect-dots", options.connectDots, "Tick Connect Dots");
    CLI::Option* off = command.add_flag("--no-connect-dots", options.noConnectDots, "Clear Connect Dots");
    on->excludes(off);
    command.add_option_function<std::string>(
               "--colour", [&options](const std::string& text) { options.colour = text; },
               "Colour option: high, medium or low")
        ->type_name("NAME");
    command.add_option_function<std::string>(
               "--shapes", [&options](const std::string& text) { options.shapes = text; },
               "Shapes a cycle may choose: circle square triangle star4 diamond pyramid star6 star8 all")
        ->type_name("LIST");
    command.add_option_function<std::string>(
               "--rotations", [&options](const std::string& text) { options.rotations = text; },
               "Rotations: none clockwise anticlockwise all")
        ->type_name("LIST");
    command.add_option_function<std::string>(
               "--zoom", [&options](const std::string& text) { options.zoom = text; },
               "Zoom options: low medium high very-high 1-phase 2-phase 4-phase start-small start-large none all")
        ->type_name("LIST");
    CLI::Option* all = command.add_flag("--select-all", options.selectAll, "Select All, before the other changes");
    CLI::Option* none =
        command.add_flag("--select-none", options.selectNone, "Select None, before the other changes");
    all->excludes(none);
}

int configCommand(const ConfigOptions& options)
{
    Changes changes;
    std::string error;
    if (!readChanges(options, changes, error)) {
        std::fprintf(stderr, "lumetra: %s\n", error.c_str());
        return usageError;
    }

    std::string path = options.settingsFile;
    if (path.empty()) {
        const SettingsPathLookup lookup = lookUpSettingsPath();
        if (lookup.path.empty()) {
            std::fprintf(stderr, "lumetra: %s Nothing is saved; name a file with --settings FILE.\n",
                         lookup.note.c_str());
            return 1;
        }
        path = lookup.path;
    }
    // From the load that the dialog opens with to the last save of OK, no
    // other lumetra loads or changes the settings.
    const bool changing = anyChange(options);
    const SettingsFileLock lock(path, changing ? SettingsLockKind::Changing : SettingsLockKind::Reading);
    if (lock.busy()) {
        std::fprintf(stderr, "lumetra: %s: %s; %s\n", path.c_str(), lock.problem().c_str(),
                     changing ? "nothing saved" : "it is read as it stands");
        if (changing)
            return 1;
    }
    SettingsFileKey file(path);
    WatchedKey key(file);
    ToolControls controls(key);

    // A stored delay that its box refuses warns as the dialog opens, and the
    // box then shows 1; that is no fault of this command line.
    startConfigurationDialog(controls, key);
    for (const ToolControls::Warning& warning : controls.warnings)
        printWarning("as the dialog opens: ", warning);
    controls.warnings.clear();
    if (!file.problem().empty())
        std::fprintf(stderr, "lumetra: %s: not used: %s; the dialog opens with the defaults\n", path.c_str(),
                     file.problem().c_str());
    file.clearProblem();

    if (!changing) {
        printDialog(controls, path);
        return std::ferror(stdout) ? 1 : 0;
    }

    if (options.selectAll)
        configurationDialogCommand(controls, key, ControlSelectAll);
    if (options.selectNone)
        configurationDialogCommand(controls, key, ControlSelectNone);
    if (changes.colourButton) {
        for (const DialogBox& button : colourBoxes)
            controls.setChecked(button.id, button.id == *changes.colourButton);
    }
    if (changes.shapes)
        setBoxes(controls, shapeBoxes, 8, *changes.shapes);
    if (changes.rotations)
        setBoxes(controls, rotationBoxes, 3, *changes.rotations);
    if (changes.zoom)
        setBoxes(controls, zoomBoxes, 9, *changes.zoom);
    if (options.connectDots || options.noConnectDots)
        controls.setChecked(ControlConnectDots, options.connectDots);

    const struct {
        const char* option;
        const std::optional<std::string>& text;
        int id;
    } numbers[3] = {
        {"--images-per-sec", options.imagesPerSec, ControlImagesPerSec},
        {"--object-size", options.objectSize, ControlObjectSize},
        {"--end-delay", options.endDelay, ControlEndDelay},
    };
    bool refused = false;
    for (const auto& number : numbers) {
        if (!number.text)
            continue;
        controls.setText(number.id, *number.text);
        const std::string prefix = std::string(number.option) + " " + *number.text + ": ";
        for (const ToolControls::Warning& warning : controls.warnings)
            printWarning(prefix.c_str(), warning);
        refused = refused || !controls.warnings.empty();
        controls.warnings.clear();
    }
    if (refused) {
        std::fprintf(stderr, "lumetra: nothing saved\n");
        return usageError;
    }

    configurationDialogCommand(controls, key, ControlOk);
    if (key.failed) {
        std::fprintf(stderr, "lumetra: %s: could not save every setting: %s\n", path.c_str(),
                     file.problem().c_str());
        return 1;
    }
    return 0;
}

} // namespace lumetra
