// The settings that a page works with, and what a link carries of them.
//
// A link names the seed and the settings as `lumetra render` takes them, from
// the module's own tables (web/settings/link_settings.h), and the ticks run
// before the figure that it shows began, as render's --ticks counts them:
//   ?seed=7&object-size=20&shapes=star6&rotations=clockwise&zoom=all&ticks=722
// Its settings are put over the stored ones, as the tool puts its options over
// the settings file, so that it draws the same figure for whoever opens it in
// a window of the same size.

// The most ticks that a link runs at once: a hundred cycles, a few seconds'
// work for a large window.
const largestLinkTicks = 36100;

// One record of settings in the module: the initial values, a load of the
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
    // each parameter that was not taken, as the tool would say it.
    applyLink(query) {
        const problems = [];
        const params = new URLSearchParams(query);
        linkSettingNames(this.lumetra).forEach((name, index) => {
            const text = params.get(name);
            if (text !== null && !this.lumetra.ccall('lumetraSettingsApplyText', 'number',
                                                     ['number', 'number', 'string'], [this.pointer, index, text]))
                problems.push(this.said());
        });
        return problems;
    }

    // The seed of a link's query, or null when it names none; a seed that
    // cannot be read adds its sentence to problems.
    readSeed(query, problems) {
        const text = new URLSearchParams(query).get('seed');
        if (text === null)
            return null;
        const seed = this.lumetra.ccall('lumetraSettingsReadSeed', 'number', ['number', 'string'], [this.pointer, text]);
        if (seed < 0) {
            problems.push(this.said());
            return null;
        }
        return seed;
    }

    // The ticks of a link's query to run at once, 0 when it names none; a
    // count that cannot be read adds its sentence to problems.
    readTicks(query, problems) {
        const text = new URLSearchParams(query).get('ticks');
        if (text === null)
            return 0;
        if (!/^[0-9]{1,9}$/.test(text) || Number(text) > largestLinkTicks) {
            problems.push(`ticks=${text}: a number from 0 to ${largestLinkTicks} expected`);
            return 0;
        }
        return Number(text);
    }

    // The link's query for these settings, this seed and the ticks before its
    // figure began: every setting that a link can carry, so that the stored
    // settings of whoever opens it change nothing.
    linkQuery(seed, ticks = 0) {
        const parts = [`seed=${seed >>> 0}`, ...this.linkTexts().map(([name, text]) => `${name}=${text}`)];
        if (ticks > 0)
            parts.push(`ticks=${ticks}`);
        return `?${parts.join('&')}`;
    }

    // [name, text] of every setting that a link can carry as these settings
    // hold it; a stored value that no link names (beyond a box's range, bits
    // that no box gives) is left out.
    linkTexts() {
        const texts = [];
        linkSettingNames(this.lumetra).forEach((name, index) => {
            const text = this.linkText(name, index);
            if (text)
                texts.push([name, text]);
        });
        return texts;
    }

    linkText(name, index = linkSettingNames(this.lumetra).indexOf(name)) {
        return this.lumetra.UTF8ToString(this.lumetra._lumetraSettingsLinkText(this.pointer, index));
    }

    said() {
        return this.lumetra.UTF8ToString(this.lumetra._lumetraSettingsSaid(this.pointer));
    }

    destroy() {
        this.lumetra._lumetraSettingsDestroy(this.pointer);
        this.pointer = 0;
    }
}

// The names of the settings that a link carries, in the module's order.
export function linkSettingNames(lumetra) {
    const names = [];
    for (let name; (name = lumetra.UTF8ToString(lumetra._lumetraLinkSettingName(names.length)));)
        names.push(name);
    return names;
}

// Whether a query names any setting (a seed alone is not one).
export function linkHasSettings(lumetra, query) {
    const params = new URLSearchParams(query);
    return linkSettingNames(lumetra).some((name) => params.has(name));
}

// A query without its settings, the seed and anything else kept.
export function queryWithoutSettings(lumetra, query) {
    const params = new URLSearchParams(query);
    for (const name of linkSettingNames(lumetra))
        params.delete(name);
    const rest = params.toString();
    return rest ? `?${rest}` : '';
}
