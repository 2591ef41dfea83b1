"""The browser build's figures for docs/benchmarks.md: the site's size, the
time to the first drawn tick, and what ticks cost in WebAssembly in headless
Chromium, with and without putting the changes on the canvas.
    LUMETRA_SITE=build/web/site /usr/bin/python3 tests/web/measure.py
Nothing here is a test: it prints, it asserts nothing."""
import gzip
import os
import statistics

import browser

# The same work timed twice: the engine alone (the figure's wakes), and the
# page's (the runner's wakes, which also put the changes on the canvas).
TIMING = '''
const [ticks, paint, repeats] = arguments;
const clock = lumetraTestClock, figure = clock.figures[0];
const times = [];
for (let repeat = 0; repeat < repeats; ++repeat) {
    const start = performance.now();
    for (let tick = 0; tick < ticks; ++tick) {
        if (paint) {
            clock.step();
        } else {
            figure.wake(figure.nextWake());
        }
    }
    times.push(performance.now() - start);
}
return times;
'''

CASES = [
    ('a whole cycle at the defaults, 1920 x 1080', '?seed=1&end-delay=0', 361),
    ('8-point stars of radius 540, outlines, 1920 x 1080', '?seed=1&shapes=star8&object-size=50&rotations=clockwise&end-delay=0', 300),
    ('circles of radius 540, outlines, 1920 x 1080', '?seed=1&shapes=circle&object-size=50&end-delay=0', 300),
]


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
                return performance.now() - navigation.startTime;'''))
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
        server.close()


if __name__ == '__main__':
    main()
