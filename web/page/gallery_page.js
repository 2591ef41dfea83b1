import { PageSettings } from './link_settings.js';
import { Figure } from './figure.js';
import { FigureRunner } from './figure_runner.js';

// The README's gallery, live: one finished figure per shape, as outlines and
// as corner trails, each on a canvas of its own with an engine of its own.
// The seeds and settings are those of scripts/make-gallery.sh, on the initial
// values rather than the stored settings, so each canvas draws its README
// picture by the end of its first cycle.
const galleryShapes = [
    ['circle', 'Circle'], ['square', 'Square'], ['triangle', 'Triangle'], ['star4', '4-point star'],
    ['diamond', 'Diamond'], ['pyramid', 'Pyramid'], ['star6', '6-point star'], ['star8', '8-point star'],
];
const galleryModes = [
    ['outline', 'outlines', 'object-size=12'],
    ['trail', 'corner trails', 'connect-dots=on&object-size=25'],
];
const galleryWidth = 320, galleryHeight = 240;

export class GalleryPage {
    constructor(lumetra, clock) {
        this.lumetra = lumetra;
        this.clock = clock;
        this.runners = [];
        this.paused = false;
    }

    start() {
        const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)').matches;
        const list = document.getElementById('gallery');
        let seed = 20261200;
        for (const [shape, shapeName] of galleryShapes) {
            for (const [mode, modeName, options] of galleryModes) {
                seed += 1;
                const settings = new PageSettings(this.lumetra);
                settings.applyLink(`shapes=${shape}&rotations=clockwise&colour=low&${options}`);
                list.append(this.figureFor(settings, seed, `${shapeName}, ${modeName}`, `${shape}-${mode}`));
                settings.destroy();
            }
        }
        // With reduced motion each figure is shown finished, and all wait for Play.
        if (reducedMotion) {
            const cycle = this.lumetra._lumetraCycleTicks();
            for (const runner of this.runners)
                runner.runUntil((figure) => figure.ticks >= cycle);
        }
        const pauseAll = document.getElementById('pause-all');
        pauseAll.addEventListener('click', () => this.setPaused(!this.paused));
        this.setPaused(reducedMotion);
        document.body.classList.add('running');
    }

    setPaused(paused) {
        this.paused = paused;
        for (const runner of this.runners)
            paused ? runner.pause() : runner.play();
        const button = document.getElementById('pause-all');
        button.textContent = paused ? 'Play all' : 'Pause all';
        button.setAttribute('aria-pressed', String(paused));
    }

    figureFor(settings, seed, title, name) {
        const item = document.createElement('figure');
        item.className = 'gallery-figure';
        const canvas = document.createElement('canvas');
        canvas.dataset.name = name;
        canvas.setAttribute('role', 'img');
        canvas.setAttribute('aria-label', `${title}, drawing live`);
        // The README's picture in its own pixels, shown at its size in CSS
        // pixels (the stylesheet's) on any screen.
        const href = `index.html${settings.linkQuery(seed)}`;
        const canvasLink = document.createElement('a');
        canvasLink.href = href;
        canvasLink.className = 'gallery-canvas';
        canvasLink.setAttribute('aria-label', `${title}: open it on the saver page`);
        canvasLink.append(canvas);
        const caption = document.createElement('figcaption');
        const link = document.createElement('a');
        link.href = href;
        link.textContent = title;
        caption.append(link, ` — seed ${seed}`);
        item.append(canvasLink, caption);

        const figure = new Figure(this.lumetra, canvas, settings, seed, galleryWidth, galleryHeight, this.clock.now());
        const runner = new FigureRunner(this.clock, figure);
        runner.start();
        this.runners.push(runner);
        return item;
    }
}
