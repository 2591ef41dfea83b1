// The settings panel's form as the dialog logic's controls
// (web/settings/form_controls.h). Every check box, radio button and number
// box carries its control id in data-control, and its label the same id in
// data-label, which gets the dialog's own text. The module reaches the form
// by the handle that it is registered under.
//
// A number box behaves as the dialog's edit box does: it takes digits from the
// keyboard (a paste may bring anything), and every change of its text is
// reported to the dialog at once. The dialog's warnings are shown one at a
// time in a message box of their own.
export class SettingsForm {
    constructor(lumetra, form, messageBox) {
        this.form = form;
        this.messageBox = messageBox;
        this.controls = new Map();
        this.warnings = [];
        // Called with a number box's id when the user changed its text.
        this.onBoxChange = null;

        for (const control of form.querySelectorAll('[data-control]'))
            this.controls.set(Number(control.dataset.control), control);
        for (const label of form.querySelectorAll('[data-label]'))
            label.textContent = lumetra.UTF8ToString(lumetra._lumetraControlLabel(Number(label.dataset.label)));
        for (const [id, control] of this.controls) {
            if (control.type !== 'text')
                continue;
            control.addEventListener('beforeinput', (event) => {
                if (event.inputType === 'insertText' && /[^0-9]/.test(event.data ?? ''))
                    event.preventDefault();
            });
            control.addEventListener('input', () => this.onBoxChange?.(id));
        }
        messageBox.addEventListener('close', () => this.showNextWarning());

        this.handle = lumetra.settingsForms.length;
        lumetra.settingsForms.push(this);
    }

    // ---- what the dialog logic calls ----

    setChecked(id, checked) {
        this.controls.get(id).checked = checked;
    }

    isChecked(id) {
        return this.controls.get(id).checked;
    }

    text(id) {
        return this.controls.get(id).value;
    }

    // The logic's own change reports itself (form_controls.cpp); an input
    // event would report it twice.
    setText(id, text) {
        this.controls.get(id).value = text;
    }

    warn(text, caption) {
        this.warnings.push({ text, caption });
        if (!this.messageBox.open)
            this.showNextWarning();
    }

    // ---- the message box ----

    showNextWarning() {
        const warning = this.warnings.shift();
        if (!warning)
            return;
        this.messageBox.querySelector('[data-caption]').textContent = warning.caption;
        this.messageBox.querySelector('[data-text]').textContent = warning.text;
        this.messageBox.showModal();
    }
}
