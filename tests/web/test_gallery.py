"""The gallery page: sixteen canvases, each an engine of its own drawing side
by side on one clock, and each, at the end of its first cycle, its README
picture (docs/gallery) byte for byte."""
import os
import unittest

from selenium.webdriver.common.by import By

import browser

NAMES = [f'{shape}-{mode}' for shape in ('circle', 'square', 'triangle', 'star4', 'diamond', 'pyramid', 'star6', 'star8')
         for mode in ('outline', 'trail')]
PERIOD_MS = 20  # the initial 50 images a second
CYCLE = 361


class GalleryDrawsTheReadme(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.SiteServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def test_each_canvas_finishes_its_readme_picture(self):
        # At a scale of 2 as well: the canvases keep the pictures' device pixels.
        for scale in (1, 2):
            with self.subTest(scale=scale):
                driver = browser.start_browser(scale=scale)
                try:
                    browser.set_viewport(driver, 1400, 1000)
                    driver.get(self.server.url('gallery.html'))
                    browser.wait_for_figures(driver, len(NAMES))
                    canvases = driver.find_elements(By.CSS_SELECTOR, '#gallery canvas')
                    self.assertEqual([canvas.get_attribute('data-name') for canvas in canvases], NAMES)

                    # Halfway, every figure is drawing; at the last step's time
                    # all of them have finished and hold their figures.
                    driver.execute_script('lumetraTestClock.advanceTo(arguments[0])', PERIOD_MS * CYCLE // 2)
                    self.assertEqual(driver.execute_script(
                        'return lumetraTestClock.figures.map((figure) => figure.ticks)'), [CYCLE // 2] * len(NAMES))
                    driver.execute_script('lumetraTestClock.advanceTo(arguments[0])', PERIOD_MS * CYCLE)
                    self.assertEqual(driver.execute_script(
                        'return lumetraTestClock.figures.map((figure) => [figure.ticks, figure.holding])'),
                        [[CYCLE, True]] * len(NAMES))

                    for name, canvas in zip(NAMES, canvases):
                        width, height, page = browser.canvas_pixels(driver, canvas)
                        expected_width, expected_height, expected = browser.read_png(
                            os.path.join(browser.SOURCE, 'docs', 'gallery', f'{name}.png'))
                        self.assertEqual((width, height), (expected_width, expected_height), name)
                        self.assertTrue(page == expected, f'{name}: {browser.first_difference(width, expected, page)}')
                    self.assertEqual(browser.console_errors(driver), [])
                finally:
                    browser.stop_browser(driver)

    def test_each_name_opens_its_figure_on_the_saver_page(self):
        driver = browser.start_browser()
        try:
            driver.get(self.server.url('gallery.html'))
            browser.wait_for_figures(driver, len(NAMES))
            # The canvas and its caption's name both open the figure.
            pictures = [link.get_attribute('href')
                        for link in driver.find_elements(By.CSS_SELECTOR, '#gallery a:has(> canvas)')]
            links = [link.get_attribute('href') for link in driver.find_elements(By.CSS_SELECTOR, '#gallery figcaption a')]
            self.assertEqual(len(links), len(NAMES))
            self.assertEqual(pictures, links)
            self.assertTrue(links[0].startswith(self.server.url('index.html?seed=20261201&')), links[0])
            self.assertIn('shapes=circle', links[0])
            self.assertIn('connect-dots=off', links[0])
            self.assertIn('connect-dots=on', links[1])
            self.assertIn('object-size=25', links[1])
        finally:
            browser.stop_browser(driver)


    def test_pause_all_stops_every_figure_and_reduced_motion_starts_them_finished(self):
        for motion in ('no-preference', 'reduce'):
            with self.subTest(motion):
                driver = browser.start_browser(media={'prefers-reduced-motion': motion})
                try:
                    browser.set_viewport(driver, 1400, 1000)
                    driver.get(self.server.url('gallery.html'))
                    browser.wait_for_figures(driver, len(NAMES))
                    ticks = 'return lumetraTestClock.figures.map((figure) => figure.ticks)'
                    button = driver.find_element(By.ID, 'pause-all')
                    if motion == 'reduce':
                        self.assertEqual(button.text, 'Play all')
                        self.assertEqual(driver.execute_script(ticks), [CYCLE] * len(NAMES))
                        canvas = driver.find_elements(By.CSS_SELECTOR, '#gallery canvas')[5]
                        width, _, page = browser.canvas_pixels(driver, canvas)
                        _, _, expected = browser.read_png(os.path.join(browser.SOURCE, 'docs', 'gallery',
                                                                       f'{NAMES[5]}.png'))
                        self.assertTrue(page == expected, browser.first_difference(width, expected, page))
                        button.click()
                        browser.wait_for(driver, 'return document.getElementById("pause-all").textContent === "Pause all"')
                    driver.execute_script('lumetraTestClock.advanceTo(lumetraTestClock.now() + 1000)')
                    button.click()
                    browser.wait_for(driver, 'return document.getElementById("pause-all").textContent === "Play all"')
                    paused = driver.execute_script(ticks)
                    self.assertGreater(min(paused), 0)
                    driver.execute_script('lumetraTestClock.advanceTo(lumetraTestClock.now() + 5000)')
                    self.assertEqual(driver.execute_script(ticks), paused)
                    self.assertEqual(browser.axe_violations(driver), [])
                finally:
                    browser.stop_browser(driver)

    def test_on_a_phone_the_canvases_are_css_pixels_and_line_up(self):
        driver = browser.start_browser(scale=3)
        try:
            browser.set_viewport(driver, 390, 844)
            driver.get(self.server.url('gallery.html'))
            browser.wait_for_figures(driver, len(NAMES))
            boxes = driver.execute_script('''
                return [...document.querySelectorAll('#gallery canvas')].map((canvas) => {
                    const box = canvas.getBoundingClientRect();
                    return [Math.round(box.width), Math.round(box.height), Math.round(box.left)];
                });''')
            self.assertEqual(len(set(map(tuple, boxes))), 1, boxes)
            width, height, _ = boxes[0]
            self.assertGreaterEqual(width, 300)
            self.assertLessEqual(width, 390)
            self.assertEqual(round(width * 3 / 4), height)
        finally:
            browser.stop_browser(driver)

if __name__ == '__main__':
    unittest.main(verbosity=2)
