// Keeps a figure running on a clock: wakes it when it asks to be woken and
// then puts what changed on its canvas. The figure's host decides what a wake
// does (portable/host/clocked_host.h): the due ticks, late ones skipped, and the end
// of a completion delay.
export class FigureRunner {
    constructor(clock, figure) {
        this.clock = clock;
        this.figure = figure;
        this.cancel = null;
    }

    start() {
        this.figure.paint();
        this.schedule();
    }

    stop() {
        this.cancel?.();
        this.cancel = null;
    }

    // After a resize: the cleared canvas at once, and the wake it may have moved.
    refresh() {
        this.figure.paint();
        this.schedule();
    }

    wake() {
        this.cancel = null;
        this.figure.wake(this.clock.now());
        this.figure.paint();
        this.schedule();
    }

    schedule() {
        this.stop();
        const at = this.figure.nextWake();
        if (at >= 0)
            this.cancel = this.clock.wakeAt(at, () => this.wake());
    }
}
