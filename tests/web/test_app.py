"""The site as an app: its files named by their content, the manifest and
icons that Chromium installs it by, and the service worker that draws it
offline and replaces every cached file when a new build comes."""
import hashlib
import json
import os
import re
import shutil
import subprocess
import unittest

from selenium.webdriver.common.by import By

import browser

WEB_BUILD = os.environ.get('LUMETRA_WEB_BUILD', os.path.join(browser.SOURCE, 'build', 'web', 'web'))
CONTENT_NAME = re.compile(r'^[a-z0-9-]+\.([0-9a-f]{10})\.[a-z]+$')


def site_files(folder):
    return sorted(os.listdir(folder))


def worker_files(folder):
    with open(os.path.join(folder, 'service-worker.js'), encoding='utf-8') as file:
        text = file.read()
    return json.loads(re.search(r'const files = (\[.*?\]);', text).group(1).replace("'", '"'))


def cached(driver):
    """The service worker's caches: name to the files each holds."""
    return driver.execute_async_script('''
        const done = arguments[arguments.length - 1];
        (async () => {
            const result = {};
            for (const name of await caches.keys()) {
                const requests = await (await caches.open(name)).keys();
                result[name] = requests.map((request) => new URL(request.url).pathname.split('/').pop()).sort();
            }
            return result;
        })().then(done);''')


def wait_for_worker(driver, files):
    """Until a service worker controls the page and one cache holds exactly these files."""
    browser.wait_for(driver, 'return navigator.serviceWorker.controller !== null')
    browser.wait_until(lambda: list(cached(driver).values()) == [sorted(files)], timeout=30)


class TheSiteIsAnApp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.SiteServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def test_every_file_but_the_pages_is_named_by_its_content_and_the_pages_name_them(self):
        files = site_files(browser.SITE)
        named = [name for name in files if name not in ('index.html', 'gallery.html', 'service-worker.js')]
        self.assertEqual(sorted(kind.rsplit('.', 1)[1] for kind in named),
                         ['css', 'js', 'png', 'png', 'wasm', 'webmanifest'])
        for name in named:
            with self.subTest(name):
                with open(os.path.join(browser.SITE, name), 'rb') as file:
                    digest = hashlib.sha256(file.read()).hexdigest()
                self.assertEqual(CONTENT_NAME.match(name).group(1), digest[:10])
        self.assertEqual(sorted(worker_files(browser.SITE)), sorted(set(files) - {'service-worker.js'}))
        for page in ('index.html', 'gallery.html'):
            with open(os.path.join(browser.SITE, page), encoding='utf-8') as file:
                html = file.read()
            for name in named:
                if not name.endswith(('.wasm', '.png')) or name.startswith('icon-192'):
                    self.assertIn(f'"{name}"', html, page)

    def test_chromium_can_install_it_and_its_icons_are_a_figure(self):
        driver = browser.start_browser()
        try:
            driver.get(self.server.url('index.html'))
            browser.wait_for_figures(driver)
            wait_for_worker(driver, worker_files(browser.SITE))
            errors = driver.execute_cdp_cmd('Page.getInstallabilityErrors', {})['installabilityErrors']
            self.assertEqual(errors, [])
            manifest = json.loads(driver.execute_cdp_cmd('Page.getAppManifest', {})['data'])
            self.assertEqual((manifest['name'], manifest['display'], manifest['theme_color']),
                             ('Lumetra', 'fullscreen', '#000000'))
            for icon in manifest['icons']:
                width, height, rgba = browser.read_png(os.path.join(browser.SITE, icon['src']))
                self.assertEqual(f'{width}x{height}', icon['sizes'])
                lit = sum(1 for at in range(0, len(rgba), 4) if rgba[at:at + 3] != b'\0\0\0')
                self.assertGreater(lit, width)
        finally:
            browser.stop_browser(driver)

    def test_offline_a_reload_draws_from_the_cache(self):
        server = browser.SiteServer()
        driver = browser.start_browser()
        try:
            browser.set_viewport(driver, 320, 240)
            driver.get(server.url('index.html', '?seed=77&object-size=20'))
            browser.wait_for_figures(driver)
            wait_for_worker(driver, worker_files(browser.SITE))
            server.close()
            server = None
            driver.refresh()
            browser.wait_for_figures(driver)
            driver.execute_script('lumetraTestClock.runTicks(lumetraTestClock.figures[0], 200)')
            width, _, page = browser.canvas_pixels(driver, driver.find_element(By.ID, 'figure'))
            _, _, expected = browser.render(['--defaults', '--seed', '77', '--size', '320x240', '--ticks', '200',
                                             '--object-size', '20'], 'offline')
            self.assertTrue(page == expected, browser.first_difference(width, expected, page))
            driver.get(driver.current_url.replace('index.html', 'gallery.html').split('?')[0])
            browser.wait_for_figures(driver, 16)
            self.assertEqual(browser.console_errors(driver), [])
        finally:
            browser.stop_browser(driver)
            if server:
                server.close()

    def test_an_upgrade_replaces_every_cached_file(self):
        # The next build, as site.cmake writes it: a script and a stylesheet
        # of new content, so new names, and the same module and icons.
        upgrade = os.path.join(browser.OUT, 'upgrade')
        shutil.rmtree(upgrade, ignore_errors=True)
        pages = os.path.join(upgrade, 'page')
        shutil.copytree(os.path.join(browser.SOURCE, 'web', 'page'), pages)
        with open(os.path.join(pages, 'styles.css'), 'a', encoding='utf-8') as file:
            file.write('/* the next build */\n')
        script = os.path.join(upgrade, 'lumetra.js')
        shutil.copy(os.path.join(WEB_BUILD, 'lumetra.js'), script)
        with open(script, 'a', encoding='utf-8') as file:
            file.write('// the next build\n')
        site = os.path.join(upgrade, 'site')
        subprocess.run(['cmake', f'-DSITE={site}', f'-DSCRIPT={script}',
                        f'-DWASM={os.path.join(WEB_BUILD, "module", "lumetra.wasm")}', f'-DPAGES={pages}',
                        f'-DICONS={os.path.join(WEB_BUILD, "icons")}', '-P',
                        os.path.join(browser.SOURCE, 'web', 'site.cmake')], check=True, stdout=subprocess.DEVNULL)
        old, new = worker_files(browser.SITE), worker_files(site)
        self.assertEqual(len(set(new) - set(old)), 2)  # the script and the stylesheet

        server = browser.SiteServer()
        driver = browser.start_browser()
        try:
            driver.get(server.url('index.html', '?seed=5'))
            browser.wait_for_figures(driver)
            wait_for_worker(driver, old)
            server.folder = site
            # The next visit asks for a new worker; the new one takes every file
            # of its build into a cache of its own, and the old cache goes.
            driver.refresh()
            browser.wait_for_figures(driver)
            try:
                browser.wait_until(lambda: list(cached(driver).values()) == [sorted(new)], timeout=30)
            except Exception:
                state = driver.execute_async_script('''
                    const done = arguments[arguments.length - 1];
                    navigator.serviceWorker.getRegistration().then((r) => done(r && {
                        installing: r.installing?.state, waiting: r.waiting?.state, active: r.active?.state }));''')
                self.fail(f'the new build did not take over: caches {cached(driver)}, registration {state}')
            driver.refresh()
            browser.wait_for_figures(driver)
            script_name = driver.execute_script('return document.querySelector("script[type=module]").src')
            self.assertIn(script_name.rsplit('/', 1)[1], new)
            self.assertNotIn(script_name.rsplit('/', 1)[1], old)
            self.assertEqual(browser.console_errors(driver), [])
        finally:
            browser.stop_browser(driver)
            server.close()
            shutil.rmtree(upgrade, ignore_errors=True)


if __name__ == '__main__':
    unittest.main(verbosity=2)
