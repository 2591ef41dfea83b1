"""Takes the README's pictures of the browser build: the saver page with a
finished figure, and the settings panel over it, in headless Chromium on the
virtual clock, so that they come out the same every time.
    LUMETRA_SITE=build/web/site /usr/bin/python3 tests/web/make_screenshots.py docs
"""
import os
import sys

from selenium.webdriver.common.by import By

import browser

FIGURE = '?seed=20261222&object-size=20&shapes=star6&rotations=clockwise&colour=low'


def main(folder):
    server = browser.SiteServer()
    driver = browser.start_browser()
    try:
        browser.set_viewport(driver, 960, 600)
        driver.get(server.url('index.html', FIGURE))
        browser.wait_for_figures(driver)
        driver.execute_script('lumetraTestClock.runTicks(lumetraTestClock.figures[0], 360)')
        # The toolbar as it shows under the pointer.
        driver.execute_script('document.querySelector(".toolbar").style.opacity = 1')
        driver.save_screenshot(os.path.join(folder, 'web-page.png'))
        driver.find_element(By.ID, 'open-settings').click()
        driver.execute_script('document.activeElement.blur()')
        driver.save_screenshot(os.path.join(folder, 'web-settings.png'))
        errors = browser.console_errors(driver)
        if errors:
            sys.exit(f'make_screenshots: the page reported {errors}')
    finally:
        browser.stop_browser(driver)
        server.close()


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else '.')
