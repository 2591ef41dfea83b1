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


if __name__ == '__main__':
    unittest.main(verbosity=2)
