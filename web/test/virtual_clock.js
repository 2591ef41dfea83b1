// The browser suites' clock (tests/web). Put in place before a page's own
// scripts run (the suites add it to every new document through the DevTools
// protocol), it stands in for the page's clock (web/page/clock.js): time
// moves only when a suite moves it, so a page draws on the virtual clock of
// `lumetra render`, and N ticks leave the pixels that `render --ticks N`
// writes. The site never loads this file.
globalThis.lumetraTestClock = new (class VirtualClock {
    constructor() {
        this.time = 0;
        this.wakes = [];
        this.order = 0;
        this.figures = [];
    }

    now() {
        return this.time;
    }

    wakeAt(atMs, wake) {
        const entry = { at: atMs, order: this.order++, wake };
        this.wakes.push(entry);
        return () => {
            this.wakes = this.wakes.filter((other) => other !== entry);
        };
    }

    // The page tells the clock of each figure it starts.
    figureStarted(figure) {
        this.figures.push(figure);
    }

    // Runs the earliest wake, at its own time; false when none is set.
    step() {
        if (this.wakes.length === 0)
            return false;
        this.wakes.sort((a, b) => a.at - b.at || a.order - b.order);
        const entry = this.wakes.shift();
        this.time = Math.max(this.time, entry.at);
        entry.wake();
        return true;
    }

    // Moves the time on to atMs, running every wake due until then.
    advanceTo(atMs) {
        for (;;) {
            this.wakes.sort((a, b) => a.at - b.at || a.order - b.order);
            if (this.wakes.length === 0 || this.wakes[0].at > atMs)
                break;
            this.step();
        }
        this.time = Math.max(this.time, atMs);
    }

    // Moves the time on until the figure has had ticks ticks, then to the
    // end of a completion delay that its last tick began: on the virtual
    // clock of the tool the delay passes within that tick.
    runTicks(figure, ticks) {
        while (figure.ticks < ticks && this.step()) {
            // each step wakes one figure once
        }
        while (figure.holding && this.step()) {
            // the hold ends at a wake of its own
        }
        return figure.ticks;
    }
})();
