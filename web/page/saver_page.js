import { PageSettings, linkHasSettings, linkSettingNames, queryWithoutSettings } from './link_settings.js';
import { Figure } from './figure.js';
import { FigureRunner } from './figure_runner.js';
import { followDeviceSize } from './device_size.js';
import { SettingsPanel } from './settings_panel.js';
import { FullScreen } from './full_screen.js';
import { Notice } from './notice.js';

// The seed that the saver takes when none is given: the calendar time in seconds.
export function calendarSeed() {
    return Math.floor(Date.now() / 1000) >>> 0;
}

// The most device pixels that a figure is drawn on, and the longest side: a
// figure keeps two copies of its pixels in the module's memory (at most 2 GiB)
// and the browser's canvas has limits of its own. A larger window is drawn
// at the largest size of its shape that fits, and scaled to fill it.
const largestArea = 8192 * 8192;
const largestSide = 16384;

export function sizeThatFits(width, height) {
    const scale = Math.min(1, largestSide / width, largestSide / height, Math.sqrt(largestArea / (width * height)));
    return scale === 1 ? { width, height }
        : { width: Math.max(1, Math.floor(width * scale)), height: Math.max(1, Math.floor(height * scale)) };
}

// The toolbar hides itself after this long without a move of the pointer, a
// key or a touch, and shows again on the next.
const toolbarIdleMs = 3000;

// The saver page: the figure over the whole window in device pixels, running
// live at the settings' rate, with the settings panel, pause and play, the
// next figure, a speed, a link to the figure, its picture and full screen.
// The settings in force are the stored ones with the link's over them; the
// link's seed, when it has one, starts every run, and its ticks are run at
// once before the page draws.
export class SaverPage {
    constructor(lumetra, clock) {
        this.lumetra = lumetra;
        this.clock = clock;
        this.canvas = document.getElementById('figure');
        this.notice = new Notice(document.getElementById('notice'), clock);
        this.linkField = document.getElementById('link');
        this.pauseButton = document.getElementById('pause');
        this.help = document.getElementById('help');
        this.linkSeed = null;
        this.linkTicks = 0;
        this.settings = null;
        this.figure = null;
        this.runner = null;
        this.size = null;
        this.idleTimer = null;
        this.reducedMotion = matchMedia('(prefers-reduced-motion: reduce)').matches;
        this.fullScreen = new FullScreen(document.getElementById('stage'),
                                         (dx, dy) => lumetra._lumetraBeyondPointerJitter(dx, dy) !== 0);
        this.panel = new SettingsPanel(lumetra, document.getElementById('settings'), document.getElementById('warning'),
                                       (saved, storedAll) => this.settingsSaved(saved, storedAll));
    }

    start() {
        const problems = [];
        this.settings = this.settingsInForce(problems);
        this.linkSeed = this.settings.readSeed(location.search, problems);
        this.linkTicks = this.settings.readTicks(location.search, problems);
        if (problems.length)
            this.say(`Not taken from the link: ${problems.join('; ')}.`);

        const on = (id, action) => document.getElementById(id).addEventListener('click', action);
        on('open-settings', () => this.panel.open(this.settings));
        on('copy-link', () => this.copyLink());
        on('save-picture', () => this.savePicture());
        on('pause', () => this.togglePause());
        on('next', () => this.nextFigure());
        on('open-help', () => this.help.showModal());
        on('full-screen', () => this.goFullScreen());
        document.getElementById('full-screen').disabled = !FullScreen.available;
        document.getElementById('speed').addEventListener('change', (event) => {
            this.runner?.setSpeed(Number(event.target.value));
        });
        document.addEventListener('keydown', (event) => this.key(event));
        for (const type of ['pointermove', 'pointerdown', 'keydown', 'focusin'])
            document.addEventListener(type, () => this.active(), { passive: true });
        this.active();
        document.body.classList.add('running');

        followDeviceSize(this.canvas, (width, height) => this.sized(width, height));
    }

    settingsInForce(problems) {
        const settings = new PageSettings(this.lumetra);
        settings.load();
        problems.push(...settings.applyLink(location.search));
        return settings;
    }

    // The first size starts the saver; every later one is a size message.
    sized(width, height) {
        const fits = sizeThatFits(width, height);
        if (fits.width !== width || fits.height !== height) {
            this.say(`This window is ${width} x ${height} device pixels, more than the page can draw (at most `
                     + `${largestArea} pixels, ${largestSide} a side): the figure is drawn at ${fits.width} x `
                     + `${fits.height} and scaled to fill it.`);
        }
        this.size = fits;
        if (!this.figure) {
            this.run();
            return;
        }
        this.figure.resize(fits.width, fits.height);
        this.runner.refresh();
    }

    // A saver window: creation with the seed, the size, the first clear, the
    // timer; then the link's ticks at once, or with reduced motion the whole
    // first figure, paused.
    run() {
        const seed = this.linkSeed ?? calendarSeed();
        this.figure = new Figure(this.lumetra, this.canvas, this.settings, seed, this.size.width, this.size.height,
                                 this.clock.now());
        this.runner = new FigureRunner(this.clock, this.figure);
        this.runner.setSpeed(Number(document.getElementById('speed').value));
        if (this.linkTicks > 0) {
            const ticks = this.linkTicks;
            this.runner.runUntil((figure) => figure.ticks >= ticks && !figure.holding);
        }
        if (this.reducedMotion) {
            // The figure finished, as its last tick leaves it: held when it has
            // a completion delay; without one the last tick clears it for the
            // next, so the tick before it.
            const end = this.figure.cycleStart + this.lumetra._lumetraCycleTicks()
                - (this.settings.linkText('end-delay') === '0' ? 1 : 0);
            this.runner.runUntil((figure) => figure.ticks >= end);
            this.runner.pause();
        } else {
            this.runner.start();
        }
        this.showPaused();
    }

    togglePause() {
        if (!this.runner)
            return;
        if (this.runner.paused)
            this.runner.play();
        else
            this.runner.pause();
        this.showPaused();
    }

    showPaused() {
        const paused = this.runner?.paused ?? false;
        this.pauseButton.textContent = paused ? 'Play' : 'Pause';
        this.pauseButton.setAttribute('aria-pressed', String(paused));
        document.body.classList.toggle('paused', paused);
    }

    // The next figure of the run: the one on the screen finished at once, its
    // completion delay ended, the next drawn from its first step.
    nextFigure() {
        if (!this.figure)
            return;
        const next = this.figure.cycleStart + this.lumetra._lumetraCycleTicks();
        this.runner.runUntil((figure) => figure.ticks >= next && !figure.holding);
    }

    goFullScreen() {
        this.fullScreen.enter().catch(() => this.say('This browser did not let the page go full screen.'));
    }

    // Space, N, F, S and ?, unless a dialog is open, full screen ends on the
    // key, or a control has the focus and the key is its own.
    key(event) {
        if (event.ctrlKey || event.altKey || event.metaKey || event.defaultPrevented || this.fullScreen.on
            || this.panel.isOpen || document.querySelector('dialog[open]'))
            return;
        const target = event.target;
        const ownKey = target instanceof HTMLInputElement || target instanceof HTMLSelectElement
            || ((target instanceof HTMLButtonElement || target instanceof HTMLAnchorElement)
                && (event.key === ' ' || event.key === 'Enter'));
        if (ownKey)
            return;
        const actions = {
            ' ': () => this.togglePause(),
            n: () => this.nextFigure(),
            f: () => FullScreen.available && this.goFullScreen(),
            s: () => this.savePicture(),
            '?': () => this.help.showModal(),
        };
        const action = actions[event.key.length === 1 ? event.key.toLowerCase() : event.key];
        if (action) {
            event.preventDefault();
            action();
        }
    }

    // A move, a key or a touch shows the toolbar; a few seconds without one hide it.
    active() {
        document.body.classList.remove('idle');
        this.idleTimer?.();
        this.idleTimer = this.clock.wakeAt(this.clock.now() + toolbarIdleMs, () => {
            this.idleTimer = null;
            document.body.classList.add('idle');
        });
    }

    // OK saved the panel's settings. When localStorage took them, the link's
    // settings have become the stored ones and leave the address; when it
    // did not, the page says so, and the address carries them all for this
    // visit. Either way a new saver starts on them.
    settingsSaved(saved, storedAll) {
        this.settings.destroy();
        // The new saver starts from its first tick: a link's ticks leave the address too.
        const address = new URLSearchParams(location.search);
        if (address.has('ticks')) {
            address.delete('ticks');
            const rest = address.toString().replaceAll('%2C', ',');
            history.replaceState(null, '', `${location.pathname}${rest ? `?${rest}` : ''}${location.hash}`);
        }
        if (storedAll) {
            saved.destroy();
            if (linkHasSettings(this.lumetra, location.search)) {
                const query = queryWithoutSettings(this.lumetra, location.search);
                history.replaceState(null, '', `${location.pathname}${query}${location.hash}`);
            }
            this.settings = this.settingsInForce([]);
        } else {
            this.settings = saved;
            const params = new URLSearchParams(queryWithoutSettings(this.lumetra, location.search));
            for (const [name, text] of this.settings.linkTexts())
                params.set(name, text);
            history.replaceState(null, '', `${location.pathname}?${params.toString().replaceAll('%2C', ',')}${location.hash}`);
            this.say('This browser did not keep the settings (its storage is full or turned off): they hold for '
                     + 'this visit, and the address carries them.');
        }
        this.linkTicks = 0;
        this.runner?.stop();
        this.figure?.destroy();
        this.figure = null;
        if (this.size)
            this.run();
    }

    // The link to the figure on the screen: the seed, every setting that a
    // link can carry, and the ticks before its cycle began. Returns it with
    // the names of the settings it cannot carry.
    link() {
        const url = new URL(location.href);
        const seed = this.figure ? this.figure.seed : this.linkSeed ?? calendarSeed();
        const ticks = this.figure ? this.figure.cycleStart : 0;
        url.search = this.settings.linkQuery(seed, ticks);
        url.hash = '';
        const carried = new Set(this.settings.linkTexts().map(([name]) => name));
        return { href: url.href, missing: linkSettingNames(this.lumetra).filter((name) => !carried.has(name)) };
    }

    async copyLink() {
        const { href, missing } = this.link();
        const left = missing.length
            ? ` It cannot carry the stored ${missing.join(', ')}, which no link can give: whoever opens it draws `
              + 'with their own.'
            : '';
        this.linkField.value = href;
        this.linkField.hidden = false;
        try {
            await navigator.clipboard.writeText(href);
            this.say(`The link to this figure is copied.${left}`, () => { this.linkField.hidden = true; });
        } catch {
            this.linkField.select();
            this.say(`The link to this figure is selected below; copy it from there.${left}`,
                     () => { this.linkField.hidden = true; });
        }
    }

    // The canvas as it stands, as a PNG of its device pixels.
    savePicture() {
        const seed = this.figure ? this.figure.seed : 0;
        this.canvas.toBlob((blob) => {
            if (!blob) {
                this.say('The picture could not be made.');
                return;
            }
            const anchor = document.createElement('a');
            anchor.href = URL.createObjectURL(blob);
            anchor.download = `lumetra-${seed}.png`;
            anchor.click();
            setTimeout(() => URL.revokeObjectURL(anchor.href), 60000);
        }, 'image/png');
    }

    say(text, gone) {
        this.notice.say(text, gone);
    }
}
