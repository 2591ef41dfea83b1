"""The browser build's figures for docs/benchmarks.md: the site's size, the
time to the first drawn tick, what ticks cost in WebAssembly in headless
Chromium, with and without putting the changes on the canvas, and the page's
browser's CPU time at 50 images a second against a blank page's.
    LUMETRA_SITE=build/web/site /usr/bin/python3 tests/web/measure.py
Nothing here is a test: it prints, it asserts nothing."""
import gzip
import os
import shutil
import statistics
import tempfile
import time

import browser

# The same work timed twice: the engine alone (the figure's wakes), and the
# page's (the runner's wakes, which also put the changes on the canvas).
TIMING = '''
const [ticks, paint, repeats] = arguments;
const clock = lumetraTestClock, figure = clock.figures[0], now = clock.realNow;
const times = [];
for (let repeat = 0; repeat < repeats; ++repeat) {
    const start = now();
    for (let tick = 0; tick < ticks; ++tick) {
        if (paint) {
            clock.step();
        } else {
            figure.wake(figure.nextWake());
        }
    }
    times.push(now() - start);
}
return times;
'''

CASES = [
    ('a whole cycle at the defaults, 1920 x 1080', '?seed=1&end-delay=0', 361),
    ('8-point stars of radius 540, outlines, 1920 x 1080', '?seed=1&shapes=star8&object-size=50&rotations=clockwise&end-delay=0', 300),
    ('circles of radius 540, outlines, 1920 x 1080', '?seed=1&shapes=circle&object-size=50&end-delay=0', 300),
]


def browser_cpu_seconds(driver):
    """The CPU time so far of every process of this browser (chromedriver's descendants)."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open(f'/proc/{entry}/stat', encoding='ascii') as file:
                    fields = file.read().rsplit(')', 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append((int(entry), int(fields[11]) + int(fields[12])))
    total, queue = 0, [driver.service.process.pid]
    while queue:
        for pid, ticks in children.get(queue.pop(), []):
            total += ticks
            queue.append(pid)
    return total / os.sysconf('SC_CLK_TCK')


def page_cpu(server, query, seconds=20):
    """The browser's CPU time a second with the saver page at this query on
    its own clock (None: a blank page of the same server), over seconds."""
    driver = browser.start_browser(virtual_clock=False)
    try:
        browser.set_viewport(driver, 1280, 720)
        driver.get(server.url('index.html', query) if query is not None else server.url('blank.html'))
        if query is not None:
            browser.wait_for(driver, 'return document.body.classList.contains("running")')
        time.sleep(2)  # past the start: this measures, it waits for nothing
        start, wall = browser_cpu_seconds(driver), time.monotonic()
        time.sleep(seconds)
        return (browser_cpu_seconds(driver) - start) / (time.monotonic() - wall)
    finally:
        browser.stop_browser(driver)


def main():
    whole = 0
    for name in sorted(os.listdir(browser.SITE)):
        with open(os.path.join(browser.SITE, name), 'rb') as file:
            data = file.read()
        whole += len(gzip.compress(data, 9))
        if name.endswith(('.js', '.wasm')):
            print(f'{name}: {len(data)} bytes, {len(gzip.compress(data, 9))} gzipped')
    print(f'the whole site: {whole} bytes gzipped')

    server = browser.SiteServer()
    driver = browser.start_browser()
    try:
        browser.set_viewport(driver, 1920, 1080)
        starts = []
        for _ in range(5):
            driver.get(server.url('index.html', '?seed=1'))
            browser.wait_for_figures(driver)
            starts.append(driver.execute_script('''
                const navigation = performance.getEntriesByType('navigation')[0];
                lumetraTestClock.step();
                return lumetraTestClock.realNow() - navigation.startTime;'''))
        print(f'navigation to the first drawn tick (local server, warm): {statistics.median(starts):.0f} ms')
        for name, query, ticks in CASES:
            driver.get(server.url('index.html', query))
            browser.wait_for_figures(driver)
            engine = driver.execute_script(TIMING, ticks, False, 5)
            page = driver.execute_script(TIMING, ticks, True, 5)
            print(f'{name}: {ticks} ticks, engine {statistics.median(engine):.2f} ms '
                  f'({1000 * statistics.median(engine) / ticks:.1f} us a tick), '
                  f'with the canvas {statistics.median(page):.2f} ms '
                  f'({1000 * statistics.median(page) / ticks:.1f} us a tick)')
    finally:
        browser.stop_browser(driver)

    # The page at 50 images a second against a blank page, each on its own
    # clock, at 1280 x 720: the page should cost less than three blank ones.
    # The blank page comes from a folder of its own, at another port of 127.0.0.1.
    blank_folder = tempfile.mkdtemp(prefix='blank-', dir=browser.OUT)
    with open(os.path.join(blank_folder, 'blank.html'), 'w', encoding='utf-8') as file:
        file.write('<!doctype html><title>blank</title>')
    blank_server = browser.SiteServer(blank_folder)
    try:
        idle = page_cpu(blank_server, None)
        drawing = page_cpu(server, '?seed=1')
    finally:
        blank_server.close()
        server.close()
        shutil.rmtree(blank_folder, ignore_errors=True)
    print(f'the browser\'s CPU time a second at 50 images/s, 1280 x 720: {drawing:.3f} s, a blank page {idle:.3f} s '
          f'({drawing / idle:.1f} times; within 3: {drawing <= 3 * idle})')


if __name__ == '__main__':
    main()
