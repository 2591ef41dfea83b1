/*
 * Runs the configuration dialog from command-line options, with in-memory controls standing in for
 * its window. The option texts are first read into a Changes value, so a malformed one ends the
 * run before the lock is taken or the file opened. The dialog then loads the settings into the
 * controls, which are either printed or edited and followed by the OK command. Warnings gather in
 * the controls and are cleared after each stage, because any left over would be blamed on the next
 * number. Save failures reach the exit status through a key wrapped around the settings file.
 */
#include "tool/config_command.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <vector>

#include "settings/record/choice_bits.h"
#include "files/settings/settings_file.h"
#include "files/settings/settings_lock.h"
#include "tool/tool_options.h"
#include "tool/tool_settings.h"
#include "settings/dialog/configuration_dialog.h"
#include "settings/dialog/memory_controls.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
constexpr int usageError = 2;

// The settings file, noting whether any save failed, which the dialog itself
// never says but a command line should.
class WatchedKey : public SettingsKey {
public:
    // Keeps only a reference, so the wrapped key must outlive this one; configCommand declares the
    // file key first for that reason.
    explicit WatchedKey(SettingsKey& inner) : inner(inner) {}
    // Passed on without note(): finding no settings to open is not a failed save.
    bool openExisting() override { return inner.openExisting(); }
    // Opening for writing counts as part of saving, so a false here marks the run as failed even
    // if no number is written afterwards.
    bool createOrOpen() override { return note(inner.createOrOpen()); }
    bool readNumber(const char* name, std::uint32_t& number) override { return inner.readNumber(name, number); }
    bool writeNumber(const char* name, std::uint32_t number) override { return note(inner.writeNumber(name, number)); }
    void close() override { inner.close(); }

    bool failed = false;

private:
    bool note(bool done)
    {
        // Once set, failed stays set, so a later write that succeeds cannot hide an earlier one
        // that did not.
        failed = failed || !done;
        return done;
    }
    SettingsKey& inner;
};

// What the options ask for, checked before the settings file is touched.
struct Changes {
    // The numbers' texts for their boxes, as the tool reads a number (a hex
    // one given in decimal, which is what a box takes); an empty one empties it.
    std::array<std::optional<std::string>, 3> numberTexts;
    // The control id of the button to select, not the colour's value; unset leaves the colour
    // buttons alone.
    std::optional<int> colourButton;
    Choices choices;
};

// The three number options' texts, in the order of numberOptions.
std::array<const std::optional<std::string>*, 3> numberTexts(const ConfigOptions& options)
{
    // The pointers lead into options, so they are valid only as long as it is. Index i must mean
    // the same number here, in numberOptions and in Changes::numberTexts.
    return {&options.imagesPerSec, &options.objectSize, &options.endDelay};
}

// Stops at the first bad option and returns false with error set; changes may then be partly
// filled and must not be used.
bool readChanges(const ConfigOptions& options, Changes& changes, std::string& error)
{
    // The boxes take only digits from the keyboard; an empty text is an emptied box.
    const auto texts = numberTexts(options);
    for (int i = 0; i < 3; ++i) {
        const std::optional<std::string>& text = *texts[i];
        if (!text)
            continue;
        // Handled before the number is parsed. The result is a set but empty string, which clears
        // the box, unlike an unset one, which leaves it alone.
        if (text->empty()) {
            changes.numberTexts[i] = "";
            continue;
        }
        long long number = 0;
        if (!readOptionNumber(numberOptions[i].option, *text, number, error)) {
            error += " (an empty text empties the box)";
            return false;
        }
        // The number is read as a long long so that an oversized one can be seen here: 2147483648
        // is refused, 2147483647 passes. Whether the box accepts the value is left to the dialog.
        if (number < INT32_MIN || number > INT32_MAX) {
            error = std::string(numberOptions[i].option) + " " + *text + ": not a 32-bit whole number";
            return false;
        }
        changes.numberTexts[i] = std::to_string(number);
    }
    if (!readChoices(options.choices, changes.choices, error))
        return false;
    if (changes.choices.colour) {
        for (const DialogBox& button : colourBoxes) {
            if (static_cast<std::int32_t>(button.value) == *changes.choices.colour)
                changes.colourButton = button.id;
        }
    }
    return true;
}

// The settings file option is left out on purpose: naming a file alone still only lists it. The
// texts are tested for presence, so an empty number text counts as a change.
bool anyChange(const ConfigOptions& options)
{
    return options.imagesPerSec || options.objectSize || options.endDelay || options.choices.any() ||
           options.connectDots || options.noConnectDots || options.selectAll || options.selectNone;
}


void printLine(const char* group, const std::string& control, const std::string& option)
{
    std::printf("%-16s %-28s %s\n", group, control.c_str(), option.c_str());
}

// The group's boxes in the order given (the dialog's tab order); each box once.
void printBoxes(MemoryControls& controls, const char* group, std::span<const DialogBox> boxes,
                std::span<const int> order, const char* option, const ChoiceGroup& names)
{
    // The outer loop sets the printed order and the inner one finds the box. An id without a box
    // prints nothing, and a box missing from order is not listed, so a new box needs an entry in
    // both.
    for (int id : order) {
        for (const DialogBox& box : boxes) {
            if (box.id != id)
                continue;
            printLine(group, std::string(controls.isChecked(box.id) ? "[x] " : "[ ] ") + box.label,
                      std::string(option) + " " + choiceNamesOf(names, box.value));
        }
    }
}

// Every control that shows a setting, in the dialog's tab order.
void printDialog(MemoryControls& controls, const std::string& path)
{
    std::printf("%-16s %s\n", "Settings file", path.c_str());
    for (const NumberOption& number : numberOptions) {
        // Each controlId in numberOptions needs a matching box, since the result is dereferenced
        // directly.
        const NumberBox& box = *numberBoxFor(number.controlId);
        std::string label = box.label;
        // Pads or cuts the label to 23 characters so the values line up. That leaves 5 of the
        // 28-character column: a value of 6 digits pushes the option text one place right.
        label.resize(23, ' ');
        printLine("Display Options", label + controls.texts[box.id], number.option);
    }
    for (const DialogBox& button : colourBoxes) {
        printLine("Colour Option", std::string(controls.isChecked(button.id) ? "(*) " : "( ) ") + button.label,
                  std::string("--colour ") + colourName(static_cast<std::int32_t>(button.value)));
    }
    const int rotationOrder[] = {ControlRotateNone, ControlRotateClockwise, ControlRotateAnticlockwise};
    printBoxes(controls, "Rotation", rotationBoxes, rotationOrder, "--rotations", rotationChoices);
    const int shapeOrder[] = {ControlCircle, ControlStar4,   ControlStar6,    ControlStar8,
                              ControlSquare, ControlDiamond, ControlTriangle, ControlPyramid};
    printBoxes(controls, "Shapes", shapeBoxes, shapeOrder, "--shapes", shapeChoices);
    printLine("Shapes", std::string(controls.isChecked(ControlConnectDots) ? "[x] " : "[ ] ") + "Connect Dots",
              "--connect-dots / --no-connect-dots");
    const int zoomOrder[] = {ControlZoomVeryHigh,  ControlZoomHigh,       ControlZoomMedium,
                             ControlZoomLow,       ControlZoomOnePhase,   ControlZoomTwoPhase,
                             ControlZoomFourPhase, ControlZoomStartSmall, ControlZoomStartLarge};
    printBoxes(controls, "Zoom Options", zoomBoxes, zoomOrder, "--zoom", zoomChoices);
}

// The prefix brings its own trailing colon and space, as nothing is put between it and the
// caption.
void printWarning(const char* prefix, const MemoryControls::Warning& warning)
{
    // As the message box shows it: the caption, then the text.
    std::fprintf(stderr, "lumetra: %s%s: %s\n", prefix, warning.caption.c_str(), warning.text.c_str());
}
} // namespace

void addConfigOptions(CLI::App& command, ConfigOptions& options)
{
    addTextOption(command, "--settings", options.settingsFile, "Settings file to edit instead of the user's own")
        ->type_name("FILE");
    // Same order as numberTexts() and numberOptions; swapping two here would store one option's
    // text under another's name.
    addNumberOptions(command, {&options.imagesPerSec, &options.objectSize, &options.endDelay});
    CLI::Option* on = command.add_flag("--connect-dots", options.connectDots, "Tick Connect Dots");
    CLI::Option* off = command.add_flag("--no-connect-dots", options.noConnectDots, "Clear Connect Dots");
    on->excludes(off);
    addChoiceOptions(command, options.choices);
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

    if (options.settingsFile && options.settingsFile->empty()) {
        std::fprintf(stderr, "lumetra: --settings: the file name is empty\n");
        return usageError;
    }
    const ToolSettingsPath found = findToolSettingsPath(options.settingsFile);
    // The refused flag picks both the message and the status: a refused path gives 2, while having
    // no path at all gives 1 and the hint about --settings.
    if (found.path.empty()) {
        std::fprintf(stderr, "lumetra: %s Nothing is saved%s.\n", found.note.c_str(),
                     found.refused ? "" : "; name a file with --settings FILE");
        return found.refused ? usageError : 1;
    }
    const std::string& path = found.path;
    // From the load that the dialog opens with to the last save of OK, no
    // other lumetra loads or changes the settings.
    const bool changing = anyChange(options);
    // Taken before the dialog loads and declared before the keys, so it is released only after
    // they are destroyed.
    const SettingsFileLock lock(path, changing ? SettingsLockKind::Changing : SettingsLockKind::Reading);
    // The busy message is printed in both cases, but only a run with changes stops; a listing goes
    // on without the lock.
    if (sayIfBusy(lock, path, changing ? "nothing saved" : "it is read as it stands") && changing)
        return 1;
    SettingsFileKey file(path);
    WatchedKey key(file);
    MemoryControls controls;
    ConfigurationDialog dialog(controls, key);
    // Dialog and controls refer to each other, so this link can be made only once both exist, and
    // it is in place before open().
    controls.connect(dialog);

    // A stored delay that its box refuses warns as the dialog opens, and the
    // box then shows 1; that is no fault of this command line.
    dialog.open();
    for (const MemoryControls::Warning& warning : controls.warnings)
        printWarning("as the dialog opens: ", warning);
    controls.warnings.clear();
    if (!file.problem().empty()) {
        // A file that the load refuses is never written, whatever was asked.
        sayNotUsed(path, file.problem(), changing ? "nothing saved" : "the dialog opens with the defaults");
        if (changing)
            return 1;
    }
    file.clearProblem();

    if (!changing) {
        printDialog(controls, path);
        // The stream's error indicator stays set once a write has failed, so one test stands in
        // for checking each printf.
        return std::ferror(stdout) ? 1 : 0;
    }

    // Sent as a dialog command before single boxes are set, so that an explicit list such as
    // --shapes is applied over its result.
    if (options.selectAll)
        dialog.command(ControlSelectAll);
    if (options.selectNone)
        dialog.command(ControlSelectNone);
    if (changes.colourButton) {
        // Sets every button, not just the chosen one, so that the previously selected colour is
        // switched off.
        for (const DialogBox& button : colourBoxes)
            controls.setChecked(button.id, button.id == *changes.colourButton);
    }
    if (changes.choices.shapes)
        setGroup(controls, shapeBoxes, *changes.choices.shapes);
    if (changes.choices.rotations)
        setGroup(controls, rotationBoxes, *changes.choices.rotations);
    if (changes.choices.zoom)
        setGroup(controls, zoomBoxes, *changes.choices.zoom);
    // The two flags exclude each other at parsing, so connectDots alone gives the wanted state:
    // false here means --no-connect-dots was given.
    if (options.connectDots || options.noConnectDots)
        controls.setChecked(ControlConnectDots, options.connectDots);

    // Collected over all three numbers rather than returning at once, so each refused number gets
    // its own warning.
    bool refused = false;
    const auto texts = numberTexts(options);
    for (int i = 0; i < 3; ++i) {
        const std::optional<std::string>& text = *texts[i];
        if (!text)
            continue;
        // The dereference relies on readChanges having filled this entry for every text that is
        // set. The box gets the decimal form, while the prefix below quotes the text as typed:
        // 0x10 is entered as 16 but reported as 0x10.
        controls.setText(numberOptions[i].controlId, *changes.numberTexts[i]);
        const std::string prefix = std::string(numberOptions[i].option) + " " + *text + ": ";
        for (const MemoryControls::Warning& warning : controls.warnings)
            printWarning(prefix.c_str(), warning);
        refused = refused || !controls.warnings.empty();
        controls.warnings.clear();
    }
    // Must stay ahead of the OK command, which is what starts the save.
    if (refused) {
        std::fprintf(stderr, "lumetra: nothing saved\n");
        return usageError;
    }

    // No result is taken from the command itself; key.failed tells whether the saves it made went
    // through.
    dialog.command(ControlOk);
    if (key.failed) {
        std::fprintf(stderr, "lumetra: %s: could not save every setting: %s\n", path.c_str(),
                     file.problem().c_str());
        return 1;
    }
    return 0;
}

} // namespace lumetra
