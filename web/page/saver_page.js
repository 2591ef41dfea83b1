import { PageSettings, linkHasSettings, queryWithoutSettings } from './link_settings.js';
import { Figure } from './figure.js';
import { FigureRunner } from './figure_runner.js';
import { followDeviceSize } from './device_size.js';
import { SettingsPanel } from './settings_panel.js';
import { FullScreen } from './full_screen.js';

// The seed that the saver takes when none is given: the calendar time in seconds.
export function calendarSeed() {
    return Math.floor(Date.now() / 1000) >>> 0;
}

// The saver page: the figure over the whole window in device pixels, running
// live at the settings' rate, with the settings panel, a link to the figure,
// its picture and full screen. The settings in force are the stored ones with
// the link's over them; the link's seed, when it has one, starts every run.
export class SaverPage {
    constructor(lumetra, clock) {
        this.lumetra = lumetra;
        this.clock = clock;
        this.canvas = document.getElementById('figure');
        this.notice = document.getElementById('notice');
        this.linkField = document.getElementById('link');
        this.linkSeed = null;
        this.settings = null;
        this.figure = null;
        this.runner = null;
        this.size = null;
        this.fullScreen = new FullScreen(document.getElementById('stage'));
        this.panel = new SettingsPanel(lumetra, document.getElementById('settings'), document.getElementById('warning'),
                                       () => this.settingsSaved());
    }

    start() {
        const problems = [];
        this.settings = this.settingsInForce(problems);
        this.linkSeed = this.settings.readSeed(location.search, problems);
        if (problems.length)
            this.say(`Not taken from the link: ${problems.join('; ')}.`);

        document.getElementById('open-settings').addEventListener('click', () => this.panel.open(this.settings));
        document.getElementById('copy-link').addEventListener('click', () => this.copyLink());
        document.getElementById('save-picture').addEventListener('click', () => this.savePicture());
        const fullScreenButton = document.getElementById('full-screen');
        fullScreenButton.disabled = !FullScreen.available;
        fullScreenButton.addEventListener('click', () => this.fullScreen.enter().catch(
            () => this.say('This browser did not let the page go full screen.')));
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
        this.size = { width, height };
        if (!this.figure) {
            this.run();
            return;
        }
        this.figure.resize(width, height);
        this.runner.refresh();
    }

    // A saver window: creation with the seed, the size, the first clear, the timer.
    run() {
        const seed = this.linkSeed ?? calendarSeed();
        this.figure = new Figure(this.lumetra, this.canvas, this.settings, seed, this.size.width, this.size.height,
                                 this.clock.now());
        this.runner = new FigureRunner(this.clock, this.figure);
        this.runner.start();
    }

    // OK saved the panel's settings: the link's settings have become the
    // stored ones and leave the address, and a new saver starts on them.
    settingsSaved() {
        if (linkHasSettings(this.lumetra, location.search)) {
            const query = queryWithoutSettings(this.lumetra, location.search);
            history.replaceState(null, '', `${location.pathname}${query}${location.hash}`);
        }
        this.settings.destroy();
        this.settings = this.settingsInForce([]);
        this.runner?.stop();
        this.figure?.destroy();
        this.figure = null;
        if (this.size)
            this.run();
    }

    link() {
        const url = new URL(location.href);
        url.search = this.settings.linkQuery(this.figure ? this.figure.seed : this.linkSeed ?? calendarSeed());
        url.hash = '';
        return url.href;
    }

    async copyLink() {
        const link = this.link();
        this.linkField.value = link;
        this.linkField.hidden = false;
        try {
            await navigator.clipboard.writeText(link);
            this.say('The link to this figure is copied.');
        } catch {
            this.linkField.select();
            this.say('The link to this figure is selected below; copy it from there.');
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

    say(text) {
        this.notice.textContent = text;
    }
}
