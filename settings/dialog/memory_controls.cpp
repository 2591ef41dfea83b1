#include "settings/dialog/memory_controls.h"

#include <algorithm>

namespace lumetra {
namespace {
constexpr int deepestPossibleNesting = 10;
} // namespace

void MemoryControls::showWarning(const char* text, const char* caption)
{
    Warning warning{text, caption, "?", SaverSettings{}};
    for (const NumberBox& box : numberBoxes) {
        if (warning.caption == box.caption)
            warning.boxText = texts[box.id];
    }
    if (dialog_)
        warning.settingsAtWarning = dialog_->settings();
    warnings.push_back(warning);
}

void MemoryControls::setText(int id, const std::string& text)
{
    texts[id] = text;
    if (!dialog_)
        return;
    if (nesting_ >= deepestPossibleNesting) {
        runaway = true;
        return;
    }
    ++nesting_;
    deepestNesting = std::max(deepestNesting, nesting_);
    dialog_->command(id);
    --nesting_;
}

} // namespace lumetra
