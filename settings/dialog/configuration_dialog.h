#pragma once
// What the configuration dialog decides, once for every host: which control
// shows which setting, the checks of the three number boxes with their
// warnings, Select All and Select None, and what OK saves in which order. The
// host supplies the controls (the Win32 dialog, the lumetra tool's in-memory
// stand-in, a test's fake) and turns its events into the calls below.
#include <cstdint>
#include <span>
#include <string>

#include "settings/dialog/control_ids.h"
#include "settings/record/saver_settings.h"
#include "settings/store/settings_store.h"

namespace lumetra {

// One check box or radio button and the value it stands for in its setting.
struct DialogBox {
    int id;
    const char* label; // as the dialog shows it
    std::uint32_t value;
};

// Each group in the order in which the dialog sets its boxes when it opens.
extern const DialogBox shapeBoxes[8];
extern const DialogBox rotationBoxes[3];
extern const DialogBox zoomBoxes[9];
extern const DialogBox colourBoxes[3]; // value: the colour floor, 10, 30 or 50
// The boxes that Select All and Select None set, in their order.
extern const int selectableBoxes[21];

// One of the three number boxes: its range and what its check says.
struct NumberBox {
    int id;
    const char* label;
    std::uint32_t lowest;
    std::uint32_t highest;
    const char* warning;
    const char* caption;
};
extern const NumberBox numberBoxes[3]; // images per second, object size, completion delay
// The number box with this id; null for any other id.
const NumberBox* numberBoxFor(int id);

struct DialogControls;
// Checks each box of the group whose value is in bits, and clears the others.
void setGroup(DialogControls& controls, std::span<const DialogBox> boxes, std::uint32_t bits);

// The dialog's controls as the logic sees them.
struct DialogControls {
    virtual ~DialogControls() = default;
    virtual void setChecked(int id, bool checked) = 0;
    virtual bool isChecked(int id) = 0;
    // The box's text read as a signed 32-bit number; false when the text is
    // not a number (empty text included).
    virtual bool readNumber(int id, std::int32_t& number) = 0;
    // Sets the box's text to the number in decimal, with a minus sign when it
    // is negative. Like a real edit box, the box reports the change at once:
    // the host hands ConfigurationDialog::command(id) the notification before
    // this returns.
    virtual void writeNumber(int id, std::int64_t number) = 0;
    // A message box with a warning icon and one OK button, owned by no window.
    virtual void showWarning(const char* text, const char* caption) = 0;
};

enum class DialogEnd {
    StillOpen,
    Ok,     // saved; the dialog ends with result 1
    Cancel, // nothing saved; the dialog ends with result 0
};

// One run of the dialog: the settings it edits (its own copy, loaded when it
// opens), the controls and the key it saves through. The host makes one when
// its dialog window is created and hands it the window's events.
class ConfigurationDialog {
public:
    ConfigurationDialog(DialogControls& controls, SettingsKey& key) : controls_(controls), key_(key) {}

    // The dialog opens: loads the settings and shows them.
    void open();

    // A command from control id (the low 16 bits of WM_COMMAND's first
    // parameter): OK, Cancel, a number box, Select All or Select None; any
    // other id does nothing.
    DialogEnd command(int id);

    // An edit box reported something (whatever it was): checks its number.
    void checkNumberBox(int id);
    void selectAllBoxes();
    void selectNoBoxes();
    // OK: saves every setting, in the dialog's order, through the key.
    void save();

    // The settings as the dialog holds them: as loaded, with the three numbers
    // of the last accepted (or defaulted) entries of their boxes.
    const SaverSettings& settings() const { return settings_; }

private:
    void takeDefault(int id);
    void takeNumber(int id, std::uint32_t number);
    std::uint32_t resetNumber(int id) const;

    DialogControls& controls_;
    SettingsKey& key_;
    SaverSettings settings_;
    // Set while a box's text is being put back after a bad entry. The box
    // reports that change from inside its own check; should the number put
    // back ever fail the check too, the nested check takes the default
    // instead of resetting again.
    bool resetting_[3] = {false, false, false};
};

// How an edit box's text reads as a signed number, as the dialog manager reads
// it: leading white space, an optional sign, then decimal digits up to the
// first character that is not one ("12a" reads as 12). No digit at all, or a
// number beyond 32 bits, is not a number. For hosts that keep the boxes' text
// themselves.
bool numberFromBoxText(const std::string& text, std::int32_t& number);

} // namespace lumetra
