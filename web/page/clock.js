// The clock that figures run on: monotonic milliseconds (performance.now()),
// and a wake at a time, by a timer for each wake.
export class PageClock {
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
