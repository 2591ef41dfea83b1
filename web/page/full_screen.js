// Full screen as the saver runs it: the figure over the whole screen with the
// pointer hidden (by the stylesheet, for as long as the stage is full screen),
// until a key, a button, the wheel or a move of the pointer
// beyond the saver's jitter ends it; the screen is kept awake meanwhile where
// the browser has a wake lock.

export class FullScreen {
    // beyondJitter(dx, dy): whether a pointer dx, dy device pixels from where
    // it first stood has been moved by a user, by the rule every host follows
    // (hosts/common/dismissal.h, in the module).
    constructor(element, beyondJitter) {
        this.element = element;
        this.beyondJitter = beyondJitter;
        this.first = null;
        this.wakeLock = null;
        this.onEnd = () => this.end();
        this.onMove = (event) => this.pointerMoved(event);
        this.onVisible = () => this.keepAwake();
        document.addEventListener('fullscreenchange', () => this.changed());
    }

    static get available() {
        return document.fullscreenEnabled === true;
    }

    get on() {
        return document.fullscreenElement === this.element;
    }

    enter() {
        return this.element.requestFullscreen({ navigationUI: 'hide' });
    }

    end() {
        if (this.on)
            document.exitFullscreen();
    }

    changed() {
        const on = this.on;
        this.first = null;
        const listen = on ? 'addEventListener' : 'removeEventListener';
        for (const type of ['keydown', 'pointerdown', 'wheel'])
            document[listen](type, this.onEnd, true);
        document[listen]('pointermove', this.onMove, true);
        document[listen]('visibilitychange', this.onVisible);
        if (on)
            this.keepAwake();
        else
            this.letSleep();
    }

    // The first position seen is where the pointer stood; moves are measured
    // from there, in device pixels.
    pointerMoved(event) {
        const x = event.screenX * devicePixelRatio, y = event.screenY * devicePixelRatio;
        if (!this.first) {
            this.first = { x, y };
            return;
        }
        if (this.beyondJitter(Math.round(x - this.first.x), Math.round(y - this.first.y)))
            this.end();
    }

    // The browser lets a wake lock go when the page is hidden; it is asked for
    // again when the page shows.
    async keepAwake() {
        if (!this.on || document.visibilityState !== 'visible' || !navigator.wakeLock || this.wakeLock)
            return;
        try {
            this.wakeLock = await navigator.wakeLock.request('screen');
            this.wakeLock.addEventListener('release', () => { this.wakeLock = null; });
        } catch {
            this.wakeLock = null; // refused (battery saver, policy): the screen may sleep
        }
    }

    letSleep() {
        this.wakeLock?.release();
        this.wakeLock = null;
    }
}
