#pragma once
// One opening of the page's settings panel: the dialog logic on the page's
// form, reading the settings in force and saving into localStorage.
#include "settings/dialog/configuration_dialog.h"
#include "settings/record/saver_settings.h"
#include "web/settings/form_controls.h"
#include "web/settings/in_force_key.h"
#include "web/settings/storage_key.h"

namespace lumetra {

struct PanelDialog {
    PanelDialog(int formHandle, const SaverSettings& inForce)
        : key(inForce, stored), controls(formHandle), dialog(controls, key)
    {
        controls.connect(dialog);
    }
    PanelDialog(const PanelDialog&) = delete;
    PanelDialog& operator=(const PanelDialog&) = delete;

    StorageKey stored;
    InForceKey key;
    FormControls controls;
    ConfigurationDialog dialog;
};

} // namespace lumetra
