// The page's notices: one sentence at a time in a status line that screen
// readers read as it changes, gone after a few seconds. A long word (a value
// from a link, which may be of any length) is cut with an ellipsis.
const shownMs = 8000;
const longestWord = 48;

export class Notice {
    constructor(element, clock) {
        this.element = element;
        this.clock = clock;
        this.cancel = null;
        this.gone = null;
    }

    // Shows text; calls gone() once it has gone, by time or by the next notice.
    say(text, gone = null) {
        this.clear();
        this.element.textContent = text.replace(new RegExp(`\\S{${longestWord + 1},}`, 'g'),
                                                (word) => `${word.slice(0, longestWord - 1)}…`);
        this.gone = gone;
        this.cancel = this.clock.wakeAt(this.clock.now() + shownMs, () => {
            this.cancel = null;
            this.clear();
        });
    }

    clear() {
        this.cancel?.();
        this.cancel = null;
        this.element.textContent = '';
        const gone = this.gone;
        this.gone = null;
        gone?.();
    }
}
