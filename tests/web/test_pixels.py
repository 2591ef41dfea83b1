"""The saver page's canvas against `lumetra render --ticks N`, byte for byte:
a table of seeds, window sizes, device-pixel ratios and settings, each page
run N ticks on the virtual clock and read back with getImageData.

The settings come from the link alone (the browser's profile is new, so
nothing is stored), and render takes --defaults with the same options."""
import unittest

import browser

# name, seed, CSS size, device-pixel ratio, ticks, link settings (as render's options)
CASES = [
    ('defaults-across-a-hold', 7, (800, 600), 1, 400, {}),
    ('star6-finished', 20261222, (640, 480), 1, 360,
     {'object-size': '20', 'shapes': 'star6', 'rotations': 'clockwise', 'colour': 'low'}),
    ('preview-everything-three-cycles', 1, (152, 112), 1, 1100,
     {'shapes': 'all', 'rotations': 'all', 'zoom': 'all', 'object-size': '30'}),
    ('trails-odd-window-no-delay', 4294967295, (333, 777), 1, 700,
     {'connect-dots': 'on', 'object-size': '25', 'shapes': 'star8', 'zoom': '4-phase,start-small,high',
      'colour': 'high', 'end-delay': '0'}),
    ('tiny-window', 42, (17, 9), 1, 380, {'shapes': 'square,pyramid', 'rotations': 'anticlockwise'}),
    ('full-hd-largest-circles', 99, (1920, 1080), 1, 120, {'shapes': 'circle', 'object-size': '500'}),
    ('long-delay-two-cycles', 31337, (320, 240), 1, 700,
     {'end-delay': '60', 'images-per-sec': '1', 'shapes': 'diamond,triangle', 'zoom': 'low,2-phase,start-large'}),
    ('scale-2-path-as-pixels', 12345, (400, 300), 2, 500, {'object-size': '0'}),
    ('scale-2-joined-path-fastest', 2024, (400, 300), 2, 900,
     {'object-size': '0', 'connect-dots': 'on', 'images-per-sec': '1000', 'colour': 'medium'}),
    ('scale-2-outlines-zooming', 5, (512, 384), 2, 600,
     {'object-size': '15', 'shapes': 'star4,star6', 'rotations': 'clockwise,anticlockwise',
      'zoom': 'very-high,1-phase'}),
]


def render_options(settings):
    options = []
    for name, value in settings.items():
        if name == 'connect-dots':
            options += ['--connect-dots'] if value == 'on' else []
        else:
            options += [f'--{name}', value]
    return options


class CanvasEqualsRender(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.SiteServer()
        cls.browsers = {}

    @classmethod
    def tearDownClass(cls):
        for driver in cls.browsers.values():
            browser.stop_browser(driver)
        cls.server.close()

    def browser_at_scale(self, scale):
        if scale not in self.browsers:
            self.browsers[scale] = browser.start_browser(scale=scale)
        return self.browsers[scale]

    def test_the_canvas_after_n_ticks_is_the_rendered_picture(self):
        for name, seed, (width, height), scale, ticks, settings in CASES:
            with self.subTest(name):
                driver = self.browser_at_scale(scale)
                browser.set_viewport(driver, width, height)
                query = '?' + '&'.join([f'seed={seed}'] + [f'{key}={value}' for key, value in settings.items()])
                driver.get(self.server.url('index.html', query))
                browser.wait_for_figures(driver)
                done = driver.execute_script(
                    'return lumetraTestClock.runTicks(lumetraTestClock.figures[0], arguments[0])', ticks)
                self.assertEqual(done, ticks)
                canvas = driver.find_element('id', 'figure')
                page_width, page_height, page = browser.canvas_pixels(driver, canvas)
                size = f'{width * scale}x{height * scale}'
                expected_width, expected_height, expected = browser.render(
                    ['--defaults', '--seed', str(seed), '--size', size, '--ticks', str(ticks),
                     *render_options(settings)], name)
                self.assertEqual((page_width, page_height), (expected_width, expected_height))
                self.assertTrue(any(expected[i:i + 3] != b'\0\0\0' for i in range(0, len(expected), 4)),
                                'the case draws nothing to compare')
                self.assertTrue(expected == page, browser.first_difference(expected_width, expected, page))
                self.assertEqual(browser.console_errors(driver), [])


if __name__ == '__main__':
    unittest.main(verbosity=2)
