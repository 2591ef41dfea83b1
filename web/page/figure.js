// One figure on one canvas: a saver window with an engine of its own in the
// module (hosts/page/canvas_figure.h). The canvas has the figure's size in device
// pixels, and each paint puts on it only the rectangles that changed.
export class Figure {
    constructor(lumetra, canvas, settings, seed, width, height, nowMs) {
        this.lumetra = lumetra;
        this.canvas = canvas;
        this.context = canvas.getContext('2d', { alpha: false });
        this.seed = seed >>> 0;
        this.pointer = lumetra._lumetraFigureCreate(settings.pointer, this.seed, width, height, nowMs);
        // The ticks since the window was made: the cycle on the screen is the
        // one that a link names.
        this.ticks = 0;
        this.image = null;
        this.fitCanvas();
    }

    get width() {
        return this.lumetra._lumetraFigureWidth(this.pointer);
    }

    get height() {
        return this.lumetra._lumetraFigureHeight(this.pointer);
    }

    get holding() {
        return this.lumetra._lumetraFigureHolding(this.pointer) !== 0;
    }

    // The ticks before the cycle that the canvas shows began: a figure held
    // after its last tick shows that cycle, not the next.
    get cycleStart() {
        const cycle = this.lumetra._lumetraCycleTicks();
        const start = Math.floor(this.ticks / cycle) * cycle;
        return this.holding && start === this.ticks ? Math.max(0, start - cycle) : start;
    }

    // The client area changed size: the size message and the whole clear.
    resize(width, height) {
        this.lumetra._lumetraFigureResize(this.pointer, width, height);
        this.fitCanvas();
    }

    // A wake of the clock at nowMs; the ticks it delivered.
    wake(nowMs) {
        const ticks = this.lumetra._lumetraFigureWake(this.pointer, nowMs);
        this.ticks += ticks;
        return ticks;
    }

    // When the figure next has something to do; negative for never.
    nextWake() {
        return this.lumetra._lumetraFigureNextWake(this.pointer);
    }

    // Puts on the canvas what changed since the last paint.
    paint() {
        const count = this.lumetra._lumetraFigureTakeChanges(this.pointer);
        const image = count > 0 ? this.imageData() : null;
        if (!image)
            return;
        const list = this.lumetra._lumetraFigureChangeList(this.pointer) >> 2;
        const rects = this.lumetra.HEAP32;
        for (let at = list; at < list + 4 * count; at += 4) {
            const left = rects[at], top = rects[at + 1];
            this.context.putImageData(image, 0, 0, left, top, rects[at + 2] - left, rects[at + 3] - top);
        }
    }

    destroy() {
        this.lumetra._lumetraFigureDestroy(this.pointer);
        this.pointer = 0;
        this.image = null;
    }

    // A new size of the canvas clears it; the figure's own resize has marked
    // everything as changed, so the next paint puts it all back.
    fitCanvas() {
        if (this.canvas.width !== this.width || this.canvas.height !== this.height) {
            this.canvas.width = this.width;
            this.canvas.height = this.height;
        }
        this.image = null;
    }

    // The figure's pixels as an ImageData over the module's memory: no copy
    // until putImageData. Made again after the memory grew, which gives it a
    // new buffer.
    imageData() {
        const width = this.width, height = this.height;
        if (width === 0 || height === 0)
            return null;
        const buffer = this.lumetra.HEAPU8.buffer;
        if (!this.image || this.image.data.buffer !== buffer) {
            const pixels = new Uint8ClampedArray(buffer, this.lumetra._lumetraFigurePixels(this.pointer), width * height * 4);
            this.image = new ImageData(pixels, width, height);
        }
        return this.image;
    }
}
