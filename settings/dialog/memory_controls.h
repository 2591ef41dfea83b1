#pragma once
// The dialog's controls held in memory, for a host without a window (the
// lumetra tool's `config`) and for tests. They behave as the dialog's own: a
// number box reports a new text at once, as an edit box does, so its check
// runs on it from inside the call that set it; the warnings are kept in order.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "settings/dialog/configuration_dialog.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

class MemoryControls : public DialogControls {
public:
    // The dialog whose checks the boxes' notifications run. Connect it before
    // it opens.
    void connect(ConfigurationDialog& dialog) { dialog_ = &dialog; }

    void setChecked(int id, bool checked) override { checks[id] = checked; }
    bool isChecked(int id) override { return checks[id]; }
    bool readNumber(int id, std::int32_t& number) override { return numberFromBoxText(texts[id], number); }
    void writeNumber(int id, std::int64_t number) override { setText(id, std::to_string(number)); }
    void showWarning(const char* text, const char* caption) override;

    // A new text in a box, as pasted (or typed, a character at a time): the
    // box sends its notification before this returns.
    void setText(int id, const std::string& text);

    struct Warning {
        std::string text;
        std::string caption;
        std::string boxText;               // what the warning's box showed as it went up
        SaverSettings settingsAtWarning;   // the dialog's settings at that moment
    };
    std::map<int, bool> checks;
    std::map<int, std::string> texts;
    std::vector<Warning> warnings;

    // How deep the notifications nested; a check that kept putting numbers
    // back would run away, and is stopped at a depth no real check reaches.
    int deepestNesting = 0;
    bool runaway = false;

private:
    ConfigurationDialog* dialog_ = nullptr;
    int nesting_ = 0;
};

} // namespace lumetra
