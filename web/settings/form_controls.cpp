#include "web/settings/form_controls.h"

#include <emscripten.h>
#include <string>

namespace lumetra {
namespace {
constexpr int deepestNesting = 10;

EM_JS(void, formSetChecked, (int form, int id, int checked), {
    Module.settingsForms[form].setChecked(id, checked !== 0);
});

EM_JS(int, formIsChecked, (int form, int id), {
    return Module.settingsForms[form].isChecked(id) ? 1 : 0;
});

// The box's text as UTF-8 into buffer (size bytes, zero included); returns
// the bytes that the whole text needs.
EM_JS(int, formText, (int form, int id, char* buffer, int size), {
    const text = Module.settingsForms[form].text(id);
    const needed = lengthBytesUTF8(text) + 1;
    if (needed <= size)
        stringToUTF8(text, buffer, size);
    return needed;
});

EM_JS(void, formSetText, (int form, int id, const char* text), {
    Module.settingsForms[form].setText(id, UTF8ToString(text));
});

EM_JS(void, formWarn, (int form, const char* text, const char* caption), {
    Module.settingsForms[form].warn(UTF8ToString(text), UTF8ToString(caption));
});
} // namespace

void FormControls::setChecked(int id, bool checked) { formSetChecked(form_, id, checked ? 1 : 0); }

bool FormControls::isChecked(int id) { return formIsChecked(form_, id) != 0; }

bool FormControls::readNumber(int id, std::int32_t& number)
{
    std::string text(64, '\0');
    int needed = formText(form_, id, text.data(), static_cast<int>(text.size()));
    if (needed > static_cast<int>(text.size())) {
        text.assign(static_cast<std::size_t>(needed), '\0');
        needed = formText(form_, id, text.data(), needed);
    }
    text.resize(static_cast<std::size_t>(needed - 1));
    return numberFromBoxText(text, number);
}

void FormControls::writeNumber(int id, std::int64_t number)
{
    formSetText(form_, id, std::to_string(number).c_str());
    if (!dialog_ || nesting_ >= deepestNesting)
        return;
    ++nesting_;
    dialog_->command(id);
    --nesting_;
}

void FormControls::showWarning(const char* text, const char* caption) { formWarn(form_, text, caption); }

} // namespace lumetra
