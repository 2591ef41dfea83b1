// The clock that figures run on: monotonic milliseconds, and a wake at a time.

// The page's own: performance.now(), and a timer for each wake.
class PageClock {
    now() {
        return performance.now();
    }

    // Calls wake once, at atMs or as soon after as the browser can; returns a
    // function that cancels it.
    wakeAt(atMs, wake) {
        const timer = setTimeout(wake, Math.max(0, atMs - this.now()));
        return () => clearTimeout(timer);
    }
}

// The clock a page runs on. The browser suites put a virtual clock of their
// own in place before a page loads (web/test/virtual_clock.js), so that time
// moves only when they move it; nothing on the site can ask for one.
export function pageClock() {
    return globalThis.lumetraTestClock ?? new PageClock();
}
