#pragma once
// The configuration dialog's controls as the page's settings form: each check
// box, radio button and number box of the form carries the dialog's control
// id, and the page registers the form's script object under a handle (see
// web/page/settings_form.js). The dialog logic reads and sets the form through
// it, so the page runs the same checks, warnings and saves as Lumetra.scr.
//
// Like an edit box, a number box reports a new text at once: a number that
// the logic puts back into a box is checked from inside the call that put it,
// before the warning goes up. The page reports what the user types itself.
#include <cstdint>

#include "settings/dialog/configuration_dialog.h"

namespace lumetra {

class FormControls final : public DialogControls {
public:
    explicit FormControls(int formHandle) : form_(formHandle) {}
    // The dialog whose checks the boxes' reports run; connected before it opens.
    void connect(ConfigurationDialog& dialog) { dialog_ = &dialog; }

    void setChecked(int id, bool checked) override;
    bool isChecked(int id) override;
    bool readNumber(int id, std::int32_t& number) override;
    void writeNumber(int id, std::int64_t number) override;
    void showWarning(const char* text, const char* caption) override;

private:
    int form_;
    ConfigurationDialog* dialog_ = nullptr;
    // A check that kept putting numbers back would run away; no real one
    // nests deeper than twice.
    int nesting_ = 0;
};

} // namespace lumetra
