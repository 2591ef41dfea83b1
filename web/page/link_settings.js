// The settings that a page works with, and what a link carries of them.
//
// A link names the seed and the settings in the configuration dialog's units,
// as `lumetra render` names its options:
//   ?seed=7&object-size=20&shapes=star6&rotations=clockwise&zoom=all
// Its settings are put over the stored ones, as the tool puts its options over
// the settings file, so the link draws the same figure for whoever opens it in
// a window of the same size.

const shapeNames = [
    ['circle', 2], ['square', 4], ['triangle', 8], ['star4', 16],
    ['diamond', 32], ['pyramid', 64], ['star6', 128], ['star8', 256],
];
const rotationNames = [['none', 2], ['clockwise', 4], ['anticlockwise', 8]];
const zoomNames = [
    ['low', 2], ['medium', 4], ['high', 8], ['very-high', 16], ['1-phase', 32],
    ['2-phase', 64], ['4-phase', 128], ['start-small', 256], ['start-large', 512],
];
const colourNames = [['high', 10], ['medium', 30], ['low', 50]];

// In the order of LinkSetting (web/settings/link_settings.h).
const linkSettings = [
    { name: 'images-per-sec', kind: 'number' },
    { name: 'object-size', kind: 'number' },
    { name: 'end-delay', kind: 'number' },
    { name: 'connect-dots', kind: 'switch' },
    { name: 'colour', kind: 'choice', names: colourNames },
    { name: 'shapes', kind: 'set', names: shapeNames },
    { name: 'rotations', kind: 'set', names: rotationNames },
    { name: 'zoom', kind: 'set', names: zoomNames, none: true },
];

// One SaverSettings record in the module: the initial values, a load of the
// stored ones, a link's over them.
export class PageSettings {
    constructor(lumetra) {
        this.lumetra = lumetra;
        this.pointer = lumetra._lumetraSettingsCreate();
    }

    // The stored settings, as a saver started now loads them.
    load() {
        this.lumetra._lumetraSettingsLoad(this.pointer);
    }

    // Puts the settings of a link's query over these; returns a sentence for
    // each parameter that was not taken.
    applyLink(query) {
        const problems = [];
        const params = new URLSearchParams(query);
        linkSettings.forEach((setting, index) => {
            const text = params.get(setting.name);
            if (text === null)
                return;
            const value = readValue(setting, text);
            if (value === null) {
                problems.push(`${setting.name}=${text}: ${expectedText(setting)}`);
            } else if (!this.lumetra._lumetraSettingsApply(this.pointer, index, value)) {
                const warning = this.lumetra.UTF8ToString(this.lumetra._lumetraSettingWarning(index));
                problems.push(`${setting.name}=${text}: ${warning || expectedText(setting)}`);
            }
        });
        return problems;
    }

    // The link's query for these settings and this seed: every setting, so
    // that the stored settings of whoever opens it change nothing.
    linkQuery(seed) {
        const parts = [`seed=${seed >>> 0}`];
        linkSettings.forEach((setting, index) => {
            const text = valueText(setting, this.lumetra._lumetraSettingsValue(this.pointer, index));
            if (text !== null)
                parts.push(`${setting.name}=${text}`);
        });
        return `?${parts.join('&')}`;
    }

    destroy() {
        this.lumetra._lumetraSettingsDestroy(this.pointer);
        this.pointer = 0;
    }
}

// The seed of a link's query: a whole number of 32 bits, or null when the
// query has none; a seed that cannot be read adds its sentence to problems.
export function linkSeed(query, problems) {
    const text = new URLSearchParams(query).get('seed');
    if (text === null)
        return null;
    const seed = wholeNumber(text);
    if (seed === null || seed > 0xFFFFFFFF) {
        problems.push(`seed=${text}: expected a whole number from 0 to 4294967295`);
        return null;
    }
    return seed;
}

// Whether a query names any setting (a seed alone is not one).
export function linkHasSettings(query) {
    const params = new URLSearchParams(query);
    return linkSettings.some((setting) => params.has(setting.name));
}

// A query without its settings, the seed and anything else kept.
export function queryWithoutSettings(query) {
    const params = new URLSearchParams(query);
    for (const setting of linkSettings)
        params.delete(setting.name);
    const rest = params.toString();
    return rest ? `?${rest}` : '';
}

// Decimal digits, or 0x and hexadecimal ones, as the tool reads a seed.
function wholeNumber(text) {
    if (/^[0-9]{1,10}$/.test(text))
        return Number(text);
    if (/^0[xX][0-9a-fA-F]{1,8}$/.test(text))
        return parseInt(text.slice(2), 16);
    return null;
}

function readValue(setting, text) {
    switch (setting.kind) {
    case 'number':
        return /^[0-9]{1,10}$/.test(text) ? Number(text) : null;
    case 'switch':
        return text === 'on' ? 1 : text === 'off' ? 0 : null;
    case 'choice': {
        const found = setting.names.find(([name]) => name === text);
        return found ? found[1] : null;
    }
    default: {
        let bits = 0;
        for (const name of text.split(',')) {
            const found = setting.names.find(([known]) => known === name);
            if (found)
                bits |= found[1];
            else if (name === 'all')
                bits |= setting.names.reduce((all, [, bit]) => all | bit, 0);
            else if (!(name === 'none' && setting.none))
                return null;
        }
        return bits;
    }
    }
}

// The text of a value, or null for one that a link cannot say (a stored set
// with no usable bit, which the engine reads as its fallback).
function valueText(setting, value) {
    switch (setting.kind) {
    case 'number':
        return String(value);
    case 'switch':
        return value ? 'on' : 'off';
    case 'choice': {
        // Any other floor draws as medium does, as the tool names it.
        const found = setting.names.find(([, known]) => known === value);
        return found ? found[0] : 'medium';
    }
    default: {
        const all = setting.names.reduce((bits, [, bit]) => bits | bit, 0);
        if ((value & ~all) !== 0 || (value === 0 && !setting.none))
            return null;
        const names = setting.names.filter(([, bit]) => value & bit).map(([name]) => name);
        return names.length ? names.join(',') : 'none';
    }
    }
}

function expectedText(setting) {
    switch (setting.kind) {
    case 'number':
        return 'expected a whole number';
    case 'switch':
        return 'expected on or off';
    default: {
        const names = setting.names.map(([name]) => name);
        if (setting.kind === 'set')
            names.push(...(setting.none ? ['none', 'all'] : ['all']));
        return `expected ${setting.kind === 'set' ? 'a list of' : 'one of'}: ${names.join(' ')}`;
    }
    }
}
