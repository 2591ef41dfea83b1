import { PageSettings } from './link_settings.js';
import { SettingsForm } from './settings_form.js';

// The control ids of the dialog's buttons, and how a command leaves the
// dialog (settings/dialog/configuration_dialog.h).
const ok = 1, cancel = 2;
const endedSaved = 1, endedCancelled = 2;

// The settings panel: the configuration dialog as a modal dialog of the page.
// Its logic is the dialog's own (settings/dialog), on the page's form: the
// same checks as the boxes are typed into, the same warnings, Select All and
// Select None, and OK that saves every setting into localStorage in the
// registry's units. It opens on the settings in force; Cancel or Escape saves
// nothing.
export class SettingsPanel {
    constructor(lumetra, panel, messageBox, onSaved) {
        this.lumetra = lumetra;
        this.panel = panel;
        this.onSaved = onSaved;
        this.dialog = 0;
        this.form = new SettingsForm(lumetra, panel.querySelector('form'), messageBox);
        this.form.onBoxChange = (id) => this.command(id);

        for (const button of panel.querySelectorAll('[data-command]')) {
            if (button.type !== 'submit')
                button.addEventListener('click', () => this.command(Number(button.dataset.command)));
        }
        // Enter in a box presses the default button, as in the dialog.
        panel.querySelector('form').addEventListener('submit', (event) => {
            event.preventDefault();
            this.command(ok);
        });
        panel.addEventListener('cancel', (event) => {
            event.preventDefault();
            this.command(cancel);
        });
    }

    get isOpen() {
        return this.dialog !== 0;
    }

    // Opens on these settings (a PageSettings), which the panel copies.
    open(settings) {
        if (this.isOpen)
            return;
        this.dialog = this.lumetra._lumetraDialogCreate(this.form.handle, settings.pointer);
        this.panel.showModal();
        this.lumetra._lumetraDialogOpen(this.dialog);
    }

    command(id) {
        if (!this.isOpen)
            return;
        const end = this.lumetra._lumetraDialogCommand(this.dialog, id);
        if (end === endedSaved || end === endedCancelled)
            this.close(end === endedSaved);
    }

    // OK hands the saved settings (a PageSettings) to onSaved, with whether
    // localStorage took them all.
    close(saved) {
        let settings = null, storedAll = true;
        if (saved) {
            settings = new PageSettings(this.lumetra);
            storedAll = this.lumetra._lumetraDialogTakeSaved(this.dialog, settings.pointer) !== 0;
        }
        this.lumetra._lumetraDialogDestroy(this.dialog);
        this.dialog = 0;
        this.panel.close();
        if (saved)
            this.onSaved(settings, storedAll);
    }
}
