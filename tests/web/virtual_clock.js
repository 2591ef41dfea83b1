// The browser suites' clock (tests/web). Added to every new document through
// the DevTools protocol, before the page's own scripts run, it replaces the
// time sources that the page reads: performance.now(), Date.now() and the
// timers (setTimeout, clearTimeout). Time moves only when a suite moves it,
// so a page draws on the virtual clock of `lumetra render`, and N ticks leave
// the pixels that `render --ticks N` writes.
//
// The figures and their ticks are read from outside as well: from the page's
// calls into the module by their names (web/bindings/page_calls.cpp), which
// this script watches as the module's loader assigns them. The site knows
// nothing of any of it.
globalThis.lumetraTestClock = (() => {
    const clock = {
        time: 0,
        timers: new Map(),
        nextTimer: 1,
        figures: [],

        now() {
            return this.time;
        },

        // Runs the earliest timer, at its own time; false when none is set.
        step() {
            let first = null;
            for (const timer of this.timers.values()) {
                if (!first || timer.at < first.at || (timer.at === first.at && timer.id < first.id))
                    first = timer;
            }
            if (!first)
                return false;
            this.timers.delete(first.id);
            this.time = Math.max(this.time, first.at);
            first.run();
            return true;
        },

        // Moves the time on to atMs, running every timer due until then.
        advanceTo(atMs) {
            for (;;) {
                let due = false;
                for (const timer of this.timers.values())
                    due ||= timer.at <= atMs;
                if (!due || !this.step())
                    break;
            }
            this.time = Math.max(this.time, atMs);
        },

        // Moves the time on until the figure has had ticks ticks, then to the
        // end of a completion delay that its last tick began: on the virtual
        // clock of the tool the delay passes within that tick.
        runTicks(figure, ticks) {
            while (figure.ticks < ticks && this.step()) {
                // each step runs one timer: a figure's wake delivers one tick, or ends a hold
            }
            while (figure.holding && this.step()) {
                // the hold ends at a wake of its own
            }
            return figure.ticks;
        },
    };

    // ---- the time sources ----
    // The browser's own timers, for a suite's tools (axe-core) that need them.
    clock.realTimers = { setTimeout: globalThis.setTimeout, clearTimeout: globalThis.clearTimeout };
    // And its monotonic time, for what a suite measures (tests/web/measure.py).
    clock.realNow = performance.now.bind(performance);
    const epochMs = Date.UTC(2026, 11, 22);
    performance.now = () => clock.time;
    Date.now = () => epochMs + Math.floor(clock.time);
    globalThis.setTimeout = (callback, delay = 0, ...rest) => {
        const id = clock.nextTimer++;
        const at = clock.time + Math.max(0, Number(delay) || 0);
        clock.timers.set(id, { id, at, run: () => callback(...rest) });
        return id;
    };
    globalThis.clearTimeout = (id) => {
        clock.timers.delete(id);
    };

    // ---- the figures, from the page's calls into the module ----
    // The loader assigns each call to the module object once (and again, on
    // its first use, the module's own function): a setter of that name on
    // Object.prototype sees the assignment and puts in its place a property
    // whose value the suite wraps.
    const byPointer = new Map();
    function watch(name, wrap) {
        Object.defineProperty(Object.prototype, name, {
            configurable: true,
            set(value) {
                const module = this;
                let current = value, wrapped = wrap(value, module);
                Object.defineProperty(module, name, {
                    configurable: true,
                    enumerable: true,
                    get: () => wrapped,
                    set: (next) => {
                        current = next;
                        wrapped = wrap(current, module);
                    },
                });
            },
        });
    }
    watch('_lumetraFigureCreate', (create, module) => (...args) => {
        const pointer = create(...args);
        const figure = {
            pointer,
            ticks: 0,
            get holding() {
                return module._lumetraFigureHolding(pointer) !== 0;
            },
            nextWake() {
                return module._lumetraFigureNextWake(pointer);
            },
            wake(nowMs) {
                return module._lumetraFigureWake(pointer, nowMs);
            },
        };
        byPointer.set(pointer, figure);
        clock.figures.push(figure);
        return pointer;
    });
    watch('_lumetraFigureWake', (wake) => (pointer, nowMs) => {
        const ticks = wake(pointer, nowMs);
        const figure = byPointer.get(pointer);
        if (figure)
            figure.ticks += ticks;
        return ticks;
    });
    watch('_lumetraFigureDestroy', (destroy) => (pointer) => {
        byPointer.delete(pointer);
        return destroy(pointer);
    });
    return clock;
})();
