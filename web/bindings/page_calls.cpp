// The calls that the page's script makes into the WebAssembly module: plain C
// functions on pointers that the script holds, each object made and ended by
// the script. Numbers that may exceed 32 bits cross as doubles. These entry
// points are global, as the module's exports must be.
#include <cstdint>
#include <emscripten.h>
#include <span>
#include <string>

#include "engine/cycle_path.h"
#include "hosts/common/dismissal.h"
#include "settings/dialog/configuration_dialog.h"
#include "settings/record/saver_settings.h"
#include "settings/store/settings_store.h"
#include "hosts/page/canvas_figure.h"
#include "web/settings/link_settings.h"
#include "web/settings/panel_dialog.h"
#include "web/settings/storage_key.h"

using lumetra::CanvasFigure;
using lumetra::LinkSetting;
using lumetra::PanelDialog;

// The settings as the script holds them, with the text of the last call that
// answers in words, which the script reads before its next call.
struct ScriptSettings {
    lumetra::SaverSettings settings;
    std::string said;
};

extern "C" {

// ---- settings: the initial values, a load of the stored key, a link's over them ----

EMSCRIPTEN_KEEPALIVE ScriptSettings* lumetraSettingsCreate() { return new ScriptSettings{}; }

EMSCRIPTEN_KEEPALIVE void lumetraSettingsDestroy(ScriptSettings* settings) { delete settings; }

// The settings as a saver started now would load them from localStorage.
EMSCRIPTEN_KEEPALIVE void lumetraSettingsLoad(ScriptSettings* settings)
{
    lumetra::StorageKey key;
    settings->settings = lumetra::loadSettings(key);
}

// The name of link setting number setting (LinkSetting's order); empty past the last.
EMSCRIPTEN_KEEPALIVE const char* lumetraLinkSettingName(int setting)
{
    if (setting < 0 || setting >= lumetra::linkSettingCount)
        return "";
    return lumetra::linkSettingName(static_cast<LinkSetting>(setting));
}

// A link's text for a setting put into the field: 1, or 0 with the reason in
// lumetraSettingsSaid.
EMSCRIPTEN_KEEPALIVE int lumetraSettingsApplyText(ScriptSettings* settings, int setting, const char* text)
{
    if (setting < 0 || setting >= lumetra::linkSettingCount)
        return 0;
    return lumetra::applyLinkText(settings->settings, static_cast<LinkSetting>(setting), text, settings->said) ? 1
                                                                                                              : 0;
}

// The field as a link writes it, empty when a link cannot carry it; valid
// until the next call on these settings.
EMSCRIPTEN_KEEPALIVE const char* lumetraSettingsLinkText(ScriptSettings* settings, int setting)
{
    settings->said.clear();
    if (setting >= 0 && setting < lumetra::linkSettingCount)
        settings->said = lumetra::linkTextOf(settings->settings, static_cast<LinkSetting>(setting));
    return settings->said.c_str();
}

// A link's seed, or -1 with the reason in lumetraSettingsSaid.
EMSCRIPTEN_KEEPALIVE double lumetraSettingsReadSeed(ScriptSettings* settings, const char* text)
{
    std::uint32_t seed = 0;
    return lumetra::readLinkSeed(text, seed, settings->said) ? static_cast<double>(seed) : -1.0;
}

EMSCRIPTEN_KEEPALIVE const char* lumetraSettingsSaid(const ScriptSettings* settings) { return settings->said.c_str(); }

// ---- figures: one saver window on one canvas ----

EMSCRIPTEN_KEEPALIVE CanvasFigure* lumetraFigureCreate(const ScriptSettings* settings, std::uint32_t seed, int width,
                                                       int height, double nowMs)
{
    return new CanvasFigure(settings->settings, seed, width, height, nowMs);
}

EMSCRIPTEN_KEEPALIVE void lumetraFigureDestroy(CanvasFigure* figure) { delete figure; }

EMSCRIPTEN_KEEPALIVE void lumetraFigureResize(CanvasFigure* figure, int width, int height)
{
    figure->resize(width, height);
}

EMSCRIPTEN_KEEPALIVE int lumetraFigureWake(CanvasFigure* figure, double nowMs) { return figure->wake(nowMs); }

EMSCRIPTEN_KEEPALIVE double lumetraFigureNextWake(const CanvasFigure* figure) { return figure->nextWakeMs(); }

// Whether a pointer dx, dy device pixels from where it first stood ends the
// full-screen figure: the rule of every host.
EMSCRIPTEN_KEEPALIVE int lumetraBeyondPointerJitter(int dx, int dy) { return lumetra::beyondPointerJitter(dx, dy) ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE int lumetraFigureHolding(const CanvasFigure* figure) { return figure->holding() ? 1 : 0; }

// The ticks of one cycle: one per step of its path.
EMSCRIPTEN_KEEPALIVE int lumetraCycleTicks() { return lumetra::lastStep + 1; }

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

EMSCRIPTEN_KEEPALIVE PanelDialog* lumetraDialogCreate(int formHandle, const ScriptSettings* inForce)
{
    return new PanelDialog(formHandle, inForce->settings);
}

EMSCRIPTEN_KEEPALIVE void lumetraDialogDestroy(PanelDialog* panel) { delete panel; }

EMSCRIPTEN_KEEPALIVE void lumetraDialogOpen(PanelDialog* panel) { panel->dialog.open(); }

// A command from a control: 0 still open, 1 OK (saved), 2 Cancel.
EMSCRIPTEN_KEEPALIVE int lumetraDialogCommand(PanelDialog* panel, int id)
{
    return static_cast<int>(panel->dialog.command(id));
}

// After OK: 1 when localStorage took every setting, else 0; either way the
// settings that OK saved go into settings.
EMSCRIPTEN_KEEPALIVE int lumetraDialogTakeSaved(PanelDialog* panel, ScriptSettings* settings)
{
    settings->settings = panel->key.written();
    return panel->key.storedAll() ? 1 : 0;
}

// The text that the dialog shows beside a control; empty for an id that the
// dialog's tables do not name (Connect Dots and the buttons are the page's own).
EMSCRIPTEN_KEEPALIVE const char* lumetraControlLabel(int id)
{
    const std::span<const lumetra::DialogBox> groups[] = {lumetra::shapeBoxes, lumetra::rotationBoxes,
                                                           lumetra::zoomBoxes, lumetra::colourBoxes};
    for (const std::span<const lumetra::DialogBox> group : groups) {
        for (const lumetra::DialogBox& box : group) {
            if (box.id == id)
                return box.label;
        }
    }
    if (const lumetra::NumberBox* box = lumetra::numberBoxFor(id))
        return box->label;
    return "";
}

} // extern "C"
