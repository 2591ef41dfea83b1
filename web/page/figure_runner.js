// Keeps a figure running on a clock: wakes it when it asks to be woken and
// then puts what changed on its canvas. The figure's host decides what a wake
// does (hosts/common/clocked_host.h): the due ticks, late ones skipped, and the end
// of a completion delay.
//
// The figure runs on a time of its own, the page's clock at a speed and from
// a start that the runner keeps: pausing stops it, playing goes on from where
// it stopped (a hold keeps what was left of it), and a speed of 2 runs two
// milliseconds of the figure's in one of the page's. At a speed of 1, never
// paused, the figure's time is the page's.
export class FigureRunner {
    constructor(clock, figure) {
        this.clock = clock;
        this.figure = figure;
        this.cancel = null;
        this.speed = 1;
        this.paused = false;
        this.figureBase = clock.now();
        this.clockBase = this.figureBase;
    }

    // The figure's time now.
    now() {
        return this.paused ? this.figureBase : this.figureBase + (this.clock.now() - this.clockBase) * this.speed;
    }

    start() {
        this.figure.paint();
        this.schedule();
    }

    stop() {
        this.cancel?.();
        this.cancel = null;
    }

    pause() {
        if (this.paused)
            return;
        this.rebase();
        this.paused = true;
        this.stop();
    }

    play() {
        if (!this.paused)
            return;
        this.paused = false;
        this.clockBase = this.clock.now();
        this.schedule();
    }

    setSpeed(speed) {
        this.rebase();
        this.speed = speed;
        this.schedule();
    }

    // Runs the figure at once, without waiting, until done(figure) says so,
    // each wake at the time the figure asked for; the figure's time goes on
    // from the last of them. Paints what changed.
    runUntil(done) {
        this.stop();
        let time = this.now();
        while (!done(this.figure)) {
            const at = this.figure.nextWake();
            if (at < 0)
                break;
            time = Math.max(time, at);
            this.figure.wake(time);
        }
        this.figureBase = time;
        this.clockBase = this.clock.now();
        this.figure.paint();
        this.schedule();
    }

    // After a resize: the cleared canvas at once, and the wake it may have moved.
    refresh() {
        this.figure.paint();
        this.schedule();
    }

    wake() {
        this.cancel = null;
        this.figure.wake(this.now());
        this.figure.paint();
        this.schedule();
    }

    schedule() {
        this.stop();
        const at = this.figure.nextWake();
        if (at >= 0 && !this.paused)
            this.cancel = this.clock.wakeAt(this.clock.now() + (at - this.now()) / this.speed, () => this.wake());
    }

    rebase() {
        this.figureBase = this.now();
        this.clockBase = this.clock.now();
    }
}
