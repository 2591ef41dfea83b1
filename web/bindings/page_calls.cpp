// The calls that the page's script makes into the WebAssembly module: plain C
// functions on pointers that the script holds, each object made and ended by
// the script. Numbers that may exceed 32 bits cross as doubles. These entry
// points are global, as the module's exports must be.
#include <cstdint>
#include <emscripten.h>

#include "settings/dialog/configuration_dialog.h"
#include "settings/record/saver_settings.h"
#include "settings/store/settings_store.h"
#include "web/host/canvas_figure.h"
#include "web/settings/link_settings.h"
#include "web/settings/panel_dialog.h"
#include "web/settings/storage_key.h"

using lumetra::CanvasFigure;
using lumetra::LinkSetting;
using lumetra::PanelDialog;
using lumetra::SaverSettings;

extern "C" {

// ---- settings: the initial values, a load of the stored key, a link's values over them ----

EMSCRIPTEN_KEEPALIVE SaverSettings* lumetraSettingsCreate() { return new SaverSettings{}; }

EMSCRIPTEN_KEEPALIVE void lumetraSettingsDestroy(SaverSettings* settings) { delete settings; }

// The settings as a saver started now would load them from localStorage.
EMSCRIPTEN_KEEPALIVE void lumetraSettingsLoad(SaverSettings* settings)
{
    lumetra::StorageKey key;
    *settings = lumetra::loadSettings(key);
}

EMSCRIPTEN_KEEPALIVE int lumetraSettingsApply(SaverSettings* settings, int setting, double value)
{
    if (setting < 0 || setting >= lumetra::linkSettingCount || !(value >= -2147483648.0 && value <= 4294967295.0))
        return 0;
    return lumetra::applyLinkSetting(*settings, static_cast<LinkSetting>(setting), static_cast<std::int64_t>(value))
               ? 1
               : 0;
}

EMSCRIPTEN_KEEPALIVE double lumetraSettingsValue(const SaverSettings* settings, int setting)
{
    if (setting < 0 || setting >= lumetra::linkSettingCount)
        return 0;
    return static_cast<double>(lumetra::linkSettingOf(*settings, static_cast<LinkSetting>(setting)));
}

// The warning of the number box behind a link setting; empty for the others.
EMSCRIPTEN_KEEPALIVE const char* lumetraSettingWarning(int setting)
{
    const int boxes[3] = {lumetra::ControlImagesPerSec, lumetra::ControlObjectSize, lumetra::ControlEndDelay};
    if (setting < 0 || setting >= 3)
        return "";
    return lumetra::numberBoxFor(boxes[setting])->warning;
}

// ---- figures: one saver window on one canvas ----

EMSCRIPTEN_KEEPALIVE CanvasFigure* lumetraFigureCreate(const SaverSettings* settings, std::uint32_t seed, int width,
                                                       int height, double nowMs)
{
    return new CanvasFigure(*settings, seed, width, height, nowMs);
}

EMSCRIPTEN_KEEPALIVE void lumetraFigureDestroy(CanvasFigure* figure) { delete figure; }

EMSCRIPTEN_KEEPALIVE void lumetraFigureResize(CanvasFigure* figure, int width, int height)
{
    figure->resize(width, height);
}

EMSCRIPTEN_KEEPALIVE int lumetraFigureWake(CanvasFigure* figure, double nowMs) { return figure->wake(nowMs); }

EMSCRIPTEN_KEEPALIVE double lumetraFigureNextWake(const CanvasFigure* figure) { return figure->nextWakeMs(); }

EMSCRIPTEN_KEEPALIVE int lumetraFigureHolding(const CanvasFigure* figure) { return figure->holding() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE int lumetraFigureWidth(const CanvasFigure* figure) { return figure->width(); }

EMSCRIPTEN_KEEPALIVE int lumetraFigureHeight(const CanvasFigure* figure) { return figure->height(); }

EMSCRIPTEN_KEEPALIVE const std::uint8_t* lumetraFigurePixels(const CanvasFigure* figure) { return figure->rgba(); }

// Takes what changed since the last call: returns the number of rectangles,
// which lumetraFigureChangeList then lists, four ints each (left, top, right,
// bottom), until the next take.
EMSCRIPTEN_KEEPALIVE int lumetraFigureTakeChanges(CanvasFigure* figure)
{
    return static_cast<int>(figure->takeChanges().size());
}

EMSCRIPTEN_KEEPALIVE const int* lumetraFigureChangeList(const CanvasFigure* figure)
{
    static_assert(sizeof(lumetra::DamageRect) == 4 * sizeof(int), "a rectangle is four ints");
    const auto& changes = figure->changes();
    return changes.empty() ? nullptr : &changes.front().left;
}

// ---- the settings panel ----

EMSCRIPTEN_KEEPALIVE PanelDialog* lumetraDialogCreate(int formHandle, const SaverSettings* inForce)
{
    return new PanelDialog(formHandle, *inForce);
}

EMSCRIPTEN_KEEPALIVE void lumetraDialogDestroy(PanelDialog* panel) { delete panel; }

EMSCRIPTEN_KEEPALIVE void lumetraDialogOpen(PanelDialog* panel) { panel->dialog.open(); }

// A command from a control: 0 still open, 1 OK (saved), 2 Cancel.
EMSCRIPTEN_KEEPALIVE int lumetraDialogCommand(PanelDialog* panel, int id)
{
    return static_cast<int>(panel->dialog.command(id));
}

// The text that the dialog shows beside a control; empty for an id that the
// dialog's tables do not name (Connect Dots and the buttons are the page's own).
EMSCRIPTEN_KEEPALIVE const char* lumetraControlLabel(int id)
{
    const struct {
        const lumetra::DialogBox* boxes;
        int count;
    } groups[4] = {{lumetra::shapeBoxes, 8}, {lumetra::rotationBoxes, 3}, {lumetra::zoomBoxes, 9}, {lumetra::colourBoxes, 3}};
    for (const auto& group : groups) {
        for (int i = 0; i < group.count; ++i) {
            if (group.boxes[i].id == id)
                return group.boxes[i].label;
        }
    }
    if (const lumetra::NumberBox* box = lumetra::numberBoxFor(id))
        return box->label;
    return "";
}

} // extern "C"
