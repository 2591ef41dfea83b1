"""The saver page as a person uses it: the keyboard and the labels, the link
that reproduces a figure, the saved picture, a change of size, full screen
and the input that ends it, ticks on the page's own clock and on a late one,
and a browser without WebAssembly."""
import glob
import os
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser


def lit_pixels(rgba):
    return sum(1 for at in range(0, len(rgba), 4) if rgba[at:at + 3] != b'\0\0\0')


class SaverPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.SiteServer()
        cls.driver = browser.start_browser()

    @classmethod
    def tearDownClass(cls):
        browser.stop_browser(cls.driver)
        cls.server.close()

    def load(self, query='', width=640, height=480):
        browser.set_viewport(self.driver, width, height)
        self.driver.get(self.server.url('index.html', query))
        browser.wait_for_figures(self.driver)

    def forget_settings(self):
        """No stored settings, as render's --defaults has none."""
        self.driver.get(self.server.url('index.html'))
        self.driver.execute_script('localStorage.clear()')

    def run_ticks(self, ticks):
        return self.driver.execute_script(
            'return lumetraTestClock.runTicks(lumetraTestClock.figures[0], arguments[0])', ticks)

    def canvas(self):
        return browser.canvas_pixels(self.driver, self.driver.find_element(By.ID, 'figure'))

    def focused(self):
        return self.driver.execute_script('''
            const element = document.activeElement;
            return element.dataset.control || element.dataset.command || element.id || element.textContent.trim();''')

    def test_the_keyboard_reaches_everything_in_order_and_every_control_is_labelled(self):
        self.load()
        body = self.driver.find_element(By.TAG_NAME, 'body')
        order = []
        for _ in range(9):
            body.send_keys(Keys.TAB) if not order else self.driver.switch_to.active_element.send_keys(Keys.TAB)
            order.append(self.focused())
        self.assertEqual(order, ['pause', 'next', 'speed', 'open-settings', 'full-screen', 'copy-link',
                                 'save-picture', 'open-help', 'Gallery'])

        # Enter on Settings opens the panel on its first box; Tab goes through
        # the groups as the dialog lists them, then the buttons.
        self.driver.find_element(By.ID, 'open-settings').send_keys(Keys.ENTER)
        browser.wait_for(self.driver, 'return document.getElementById("settings").open')
        self.assertEqual(self.focused(), '1002')
        order = [self.focused()]
        for _ in range(28):
            self.driver.switch_to.active_element.send_keys(Keys.TAB)
            order.append(self.focused())
        self.assertEqual(order, ['1002', '1003', '1043', '1013', '1016', '1017', '1018',
                                 '1005', '1009', '1012', '1008', '1006', '1007', '1010', '1011', '1004',
                                 '1032', '1029', '1030', '1031', '1033', '1034', '1035', '1039', '1040',
                                 '1041', '1042', '2', '1'])
        unlabelled = self.driver.execute_script('''
            return [...document.querySelectorAll('#settings input, #settings button, .toolbar button')]
                .filter((control) => !(control.labels?.[0]?.textContent.trim() || control.textContent.trim()))
                .map((control) => control.outerHTML);''')
        self.assertEqual(unlabelled, [])
        # Escape is Cancel, and the focus goes back to where it came from.
        self.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        browser.wait_for(self.driver, 'return !document.getElementById("settings").open')
        self.assertEqual(self.focused(), 'open-settings')

    def test_a_copied_link_draws_the_same_figure_for_someone_else(self):
        self.load(width=500, height=400)
        self.driver.execute_script('''
            localStorage.setItem('software\\\\vorlint\\\\zelqa\\\\Settings', '');
            localStorage.setItem('software\\\\vorlint\\\\zelqa\\\\Settings\\\\ObjectShape', 'dword:000000a0');
            localStorage.setItem('software\\\\vorlint\\\\zelqa\\\\Settings\\\\ZoomOption', 'dword:000000a8');''')
        self.load('?rotations=clockwise', width=500, height=400)
        self.run_ticks(300)
        _, _, here = self.canvas()
        self.driver.find_element(By.ID, 'copy-link').click()
        link = browser.wait_for(self.driver, 'return document.getElementById("link").value')
        self.assertRegex(link, r'index\.html\?seed=\d+&images-per-sec=50&object-size=8&end-delay=1&'
                               r'connect-dots=off&colour=high&shapes=diamond,star6&rotations=clockwise&'
                               r'zoom=high,1-phase,4-phase$')

        other = browser.start_browser()
        try:
            browser.set_viewport(other, 500, 400)
            other.get(link)
            browser.wait_for_figures(other)
            other.execute_script('lumetraTestClock.runTicks(lumetraTestClock.figures[0], 300)')
            width, _, there = browser.canvas_pixels(other, other.find_element(By.ID, 'figure'))
        finally:
            browser.stop_browser(other)
        self.assertGreater(lit_pixels(here), 0)
        self.assertTrue(here == there, browser.first_difference(width, here, there))

    def test_save_png_writes_the_canvas_as_it_stands(self):
        downloads = os.path.join(browser.OUT, 'downloads')
        os.makedirs(downloads, exist_ok=True)
        for old in glob.glob(os.path.join(downloads, '*')):
            os.remove(old)
        self.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        self.load('?seed=777&object-size=35&shapes=star8', width=320, height=200)
        self.run_ticks(120)
        width, height, canvas = self.canvas()
        self.driver.find_element(By.ID, 'save-picture').click()
        path = os.path.join(downloads, 'lumetra-777.png')
        # Chromium writes a download under another name and renames it when whole.
        browser.wait_until(lambda: os.path.exists(path))
        saved_width, saved_height, saved = browser.read_png(path)
        self.assertEqual((saved_width, saved_height), (width, height))
        self.assertTrue(saved == canvas, browser.first_difference(width, canvas, saved))

    def test_a_new_size_clears_the_canvas_and_fits_the_next_steps(self):
        self.load('?seed=3&object-size=20', width=640, height=480)
        self.run_ticks(100)
        self.assertGreater(lit_pixels(self.canvas()[2]), 0)
        browser.set_viewport(self.driver, 300, 500)
        browser.wait_for(self.driver, 'return document.getElementById("figure").width === 300')
        width, height, cleared = self.canvas()
        self.assertEqual((width, height), (300, 500))
        self.assertEqual(lit_pixels(cleared), 0)
        self.run_ticks(150)
        self.assertGreater(lit_pixels(self.canvas()[2]), 0)

    def test_late_ticks_are_skipped_and_a_wake_within_the_slack_catches_up(self):
        self.load('?seed=11')
        self.run_ticks(10)
        ticks = self.driver.execute_script('''
            const clock = lumetraTestClock, figure = clock.figures[0], counts = [];
            // Five seconds late: one tick, not 250.
            clock.time += 5000;
            while (figure.ticks === 10 && clock.step()) {
                // until the figure's wake
            }
            counts.push(figure.ticks, figure.nextWake() - clock.now());
            // 45 ms after the next was due: it and the two due since, each on
            // its time (the page's other timers, due earlier, run first).
            clock.time = figure.nextWake() + 45;
            while (figure.ticks === 11 && clock.step()) {
                // until the figure's wake
            }
            counts.push(figure.ticks);
            return counts;''')
        self.assertEqual(ticks, [11, 20, 14])

    def test_the_page_runs_on_its_own_clock(self):
        driver = browser.start_browser(virtual_clock=False)
        try:
            browser.set_viewport(driver, 400, 300)
            driver.get(self.server.url('index.html', '?seed=8&images-per-sec=100&object-size=10'))
            canvas = driver.find_element(By.ID, 'figure')
            # The figure draws, and goes on changing, with no one moving a clock.
            first = browser.wait_until(lambda: (lambda pixels: lit_pixels(pixels) > 0 and pixels)(
                browser.canvas_pixels(driver, canvas)[2]))
            browser.wait_until(lambda: browser.canvas_pixels(driver, canvas)[2] != first)
            self.assertEqual(browser.console_errors(driver), [])
        finally:
            browser.stop_browser(driver)

    def watch_full_screen(self):
        """Listeners of the suite's own, added after the page's, so that each
        runs once the page has handled its event: the changes of full screen,
        the pointer's moves (screen position), and the page's calls to end it."""
        self.driver.execute_script('''
            const seen = window.suiteSeen = { changes: 0, moves: [], exits: 0 };
            document.addEventListener('fullscreenchange', () => { seen.changes += 1; });
            window.addEventListener('pointermove', (event) => { seen.moves.push([event.screenX, event.screenY]); });
            const exit = Document.prototype.exitFullscreen;
            Document.prototype.exitFullscreen = function () {
                seen.exits += 1;
                return exit.call(this);
            };''')

    def test_full_screen_ends_on_a_key_a_click_or_a_move_beyond_the_jitter(self):
        self.load('?seed=21')
        self.watch_full_screen()
        stage = self.driver.find_element(By.ID, 'stage')
        cursor = 'return getComputedStyle(document.getElementById("figure")).cursor'
        changes = 0
        for ending in ('key', 'click', 'move'):
            with self.subTest(ending):
                self.driver.find_element(By.ID, 'full-screen').click()
                changes += 1
                browser.wait_for(self.driver, f'''return document.fullscreenElement?.id === "stage"
                                                   && suiteSeen.changes === {changes}''')
                self.assertEqual(self.driver.execute_script(cursor), 'none')
                self.driver.execute_script('suiteSeen.moves = []; suiteSeen.exits = 0;')
                ActionChains(self.driver).move_to_element(stage).perform()
                first = browser.wait_for(self.driver, 'return suiteSeen.moves[0]')
                # Four pixels from where the pointer first stood are jitter: once
                # the page has handled that move it has not asked to end, and
                # two frames later the stage is still full screen.
                ActionChains(self.driver).move_by_offset(4, -4).perform()
                browser.wait_for(self.driver, f'''return suiteSeen.moves.some(([x, y]) =>
                                                   x === {first[0] + 4} && y === {first[1] - 4})''')
                self.assertEqual(self.driver.execute_script('return suiteSeen.exits'), 0)
                browser.animation_frames(self.driver, 2)
                self.assertEqual(self.driver.execute_script(
                    'return [document.fullscreenElement?.id, suiteSeen.changes]'), ['stage', changes])
                if ending == 'key':
                    ActionChains(self.driver).send_keys('q').perform()
                elif ending == 'click':
                    ActionChains(self.driver).click().perform()
                else:
                    ActionChains(self.driver).move_by_offset(2, 0).perform()
                changes += 1
                browser.wait_for(self.driver, f'''return document.fullscreenElement === null
                                                   && suiteSeen.changes === {changes}''')
                self.assertEqual(self.driver.execute_script('return suiteSeen.exits'), 1)
                self.assertNotEqual(self.driver.execute_script(cursor), 'none')

    def test_full_screen_takes_moves_of_up_to_four_pixels_as_jitter_in_every_direction(self):
        # The rule of every host: a move of more than four device pixels from
        # where the pointer first stood ends full screen, in either direction.
        self.load('?seed=22')
        self.watch_full_screen()
        stage = self.driver.find_element(By.ID, 'stage')
        changes = 0
        for pixels in range(7):
            for dx, dy in ((1, 0), (0, -1), (-1, 1)):
                with self.subTest(pixels=pixels, direction=(dx, dy)):
                    self.driver.find_element(By.ID, 'full-screen').click()
                    changes += 1
                    browser.wait_for(self.driver, f'''return document.fullscreenElement?.id === "stage"
                                                       && suiteSeen.changes === {changes}''')
                    self.driver.execute_script('suiteSeen.moves = []; suiteSeen.exits = 0;')
                    ActionChains(self.driver).move_to_element(stage).perform()
                    first = browser.wait_for(self.driver, 'return suiteSeen.moves[0]')
                    if pixels:
                        ActionChains(self.driver).move_by_offset(dx * pixels, dy * pixels).perform()
                        browser.wait_for(self.driver, f'''return suiteSeen.moves.some(([x, y]) =>
                            x === {first[0] + dx * pixels} && y === {first[1] + dy * pixels})''')
                    if pixels > 4:
                        self.assertEqual(self.driver.execute_script('return suiteSeen.exits'), 1)
                    else:
                        # Handled, and no end asked for; two frames later still full screen.
                        self.assertEqual(self.driver.execute_script('return suiteSeen.exits'), 0)
                        browser.animation_frames(self.driver, 2)
                        self.assertEqual(self.driver.execute_script('return document.fullscreenElement?.id'), 'stage')
                        ActionChains(self.driver).send_keys('q').perform()
                    changes += 1
                    browser.wait_for(self.driver, f'''return document.fullscreenElement === null
                                                       && suiteSeen.changes === {changes}''')

    def test_when_storage_refuses_the_settings_they_hold_for_the_visit_and_the_address_keeps_them(self):
        # Full: items fill localStorage to its quota. Blocked: the browser
        # keeps no site data (cookies off), so localStorage throws.
        fill = '''
            localStorage.clear();
            let at = 0;
            for (let size = 1 << 20; size > 0;) {
                try {
                    localStorage.setItem(`fill${at++}`, 'x'.repeat(size));
                } catch {
                    size >>= 1;
                }
            }'''
        for case, prefs in (('full', None), ('blocked', {'profile.default_content_setting_values.cookies': 2})):
            with self.subTest(case):
                driver = browser.start_browser(prefs=prefs) if prefs else self.driver
                try:
                    browser.set_viewport(driver, 400, 300)
                    driver.get(self.server.url('index.html', '?seed=4&object-size=20&shapes=star6'))
                    browser.wait_for_figures(driver)
                    if case == 'full':
                        driver.execute_script(fill)
                    else:
                        self.assertRaises(Exception, driver.execute_script, 'return localStorage.length')
                    driver.find_element(By.ID, 'open-settings').click()
                    browser.wait_for(driver, 'return document.getElementById("settings").open')
                    driver.execute_script('''
                        const box = document.querySelector('#settings [data-control="1003"]');
                        box.value = '33';
                        box.dispatchEvent(new InputEvent('input', {inputType: 'insertFromPaste', bubbles: true}));''')
                    driver.find_element(By.CSS_SELECTOR, '#settings [data-command="1"]').click()
                    browser.wait_for(driver, 'return !document.getElementById("settings").open')
                    self.assertIn('did not keep the settings', driver.find_element(By.ID, 'notice').text)
                    # The figure restarts on them, the address carries them, and a
                    # reload opens the panel on them.
                    query = driver.execute_script('return location.search')
                    self.assertIn('seed=4', query)
                    self.assertIn('object-size=33', query)
                    self.assertIn('shapes=star6', query)
                    browser.wait_for_figures(driver, 2)
                    driver.execute_script('lumetraTestClock.runTicks(lumetraTestClock.figures[1], 150)')
                    width, _, page = browser.canvas_pixels(driver, driver.find_element(By.ID, 'figure'))
                    _, _, expected = browser.render(['--defaults', '--seed', '4', '--size', '400x300', '--ticks', '150',
                                                     '--object-size', '33', '--shapes', 'star6'], f'storage-{case}')
                    self.assertTrue(page == expected, browser.first_difference(width, expected, page))
                    driver.refresh()
                    browser.wait_for_figures(driver)
                    driver.find_element(By.ID, 'open-settings').click()
                    browser.wait_for(driver, 'return document.getElementById("settings").open')
                    self.assertEqual(driver.find_element(By.CSS_SELECTOR, '#settings [data-control="1003"]')
                                     .get_attribute('value'), '33')
                    self.assertEqual(browser.console_errors(driver), [])
                finally:
                    if prefs:
                        browser.stop_browser(driver)
                    else:
                        driver.execute_script('localStorage.clear()')

    def test_a_link_copied_in_the_third_cycle_draws_that_cycle(self):
        self.forget_settings()
        self.load('?seed=9&images-per-sec=200&end-delay=0&shapes=star6', width=400, height=300)
        self.run_ticks(2 * 361 + 150)
        _, _, here = self.canvas()
        self.driver.find_element(By.ID, 'copy-link').click()
        link = browser.wait_for(self.driver, 'return document.getElementById("link").value')
        self.assertTrue(link.endswith('&ticks=722'), link)

        other = browser.start_browser()
        try:
            browser.set_viewport(other, 400, 300)
            other.get(link)
            browser.wait_for_figures(other)
            # The page runs the link's ticks at once; 150 more leave what was on the screen.
            self.assertEqual(other.execute_script('return lumetraTestClock.figures[0].ticks'), 722)
            other.execute_script('lumetraTestClock.runTicks(lumetraTestClock.figures[0], 872)')
            width, _, there = browser.canvas_pixels(other, other.find_element(By.ID, 'figure'))
        finally:
            browser.stop_browser(other)
        self.assertGreater(lit_pixels(here), 0)
        self.assertTrue(here == there, browser.first_difference(width, here, there))
        _, _, rendered = browser.render(['--defaults', '--seed', '9', '--size', '400x300', '--ticks', '872',
                                         '--images-per-sec', '200', '--end-delay', '0', '--shapes', 'star6'], 'third')
        self.assertTrue(rendered == there, browser.first_difference(width, rendered, there))

    def test_a_link_names_the_stored_settings_it_cannot_carry(self):
        self.driver.get(self.server.url('index.html'))
        self.driver.execute_script('''
            localStorage.clear();
            localStorage.setItem('software\\\\vorlint\\\\zelqa\\\\Settings', '');
            for (const name of ['RadiusFactor', 'ImagesPerSec', 'EndDelay', 'JoinTheDots', 'ColourOption',
                                'ObjectShape', 'ObjectRotation', 'ZoomOption'])
                localStorage.setItem('software\\\\vorlint\\\\zelqa\\\\Settings\\\\' + name, 'dword:ffffffff');''')
        try:
            self.load('?seed=3')
            self.driver.find_element(By.ID, 'copy-link').click()
            notice = browser.wait_for(self.driver, '''
                const text = document.getElementById('notice').textContent;
                return text.includes('cannot carry') && text;''')
            link = self.driver.find_element(By.ID, 'link').get_attribute('value')
            carried = [part.split('=')[0] for part in link.split('?')[1].split('&')]
            named = notice.split('cannot carry the stored ')[1].split(', which')[0].split(', ')
            names = ['images-per-sec', 'object-size', 'end-delay', 'connect-dots', 'colour', 'shapes', 'rotations', 'zoom']
            self.assertEqual(sorted(carried[1:] + named), sorted(names))
            self.assertGreater(len(named), 0)
        finally:
            self.driver.execute_script('localStorage.clear()')

    def test_a_window_larger_than_the_module_holds_is_drawn_at_the_largest_size_that_fits(self):
        self.load('?seed=6&object-size=30', width=20000, height=20000)
        browser.wait_for(self.driver, 'return document.getElementById("figure").width > 0')
        size = self.driver.execute_script('const c = document.getElementById("figure"); return [c.width, c.height]')
        self.assertEqual(size, [8192, 8192])
        self.assertIn('more than the page can draw', self.driver.find_element(By.ID, 'notice').text)
        self.assertEqual(self.run_ticks(3), 3)
        self.assertEqual(browser.console_errors(self.driver), [])
        browser.set_viewport(self.driver, 640, 480)

    def test_pause_play_and_next_by_keyboard(self):
        self.forget_settings()
        self.load('?seed=12&object-size=15', width=320, height=240)
        self.run_ticks(100)
        body = self.driver.find_element(By.TAG_NAME, 'body')
        figure = 'lumetraTestClock.figures[0]'
        # Space pauses: time passes and nothing is drawn.
        body.send_keys(' ')
        browser.wait_for(self.driver, 'return document.getElementById("pause").textContent === "Play"')
        self.driver.execute_script('lumetraTestClock.advanceTo(lumetraTestClock.now() + 10000)')
        self.assertEqual(self.driver.execute_script(f'return {figure}.ticks'), 100)
        # Space again plays on from there.
        body.send_keys(' ')
        browser.wait_for(self.driver, 'return document.getElementById("pause").textContent === "Pause"')
        self.assertEqual(self.run_ticks(200), 200)
        # N finishes this figure and starts the next, which draws as render's next cycle.
        body.send_keys('n')
        browser.wait_for(self.driver, f'return {figure}.ticks >= 361')
        self.assertEqual(self.driver.execute_script(f'return [{figure}.ticks, {figure}.holding]'), [361, False])
        self.run_ticks(361 + 120)
        width, _, page = self.canvas()
        _, _, expected = browser.render(['--defaults', '--seed', '12', '--size', '320x240', '--ticks', '481',
                                         '--object-size', '15'], 'next')
        self.assertTrue(page == expected, browser.first_difference(width, expected, page))
        # At twice the speed a second of the page's is two of the figure's: 100 ticks.
        self.driver.execute_script('''
            const speed = document.getElementById('speed');
            speed.value = '2';
            speed.dispatchEvent(new Event('change'));''')
        before = self.driver.execute_script(f'return {figure}.ticks')
        self.driver.execute_script('lumetraTestClock.advanceTo(lumetraTestClock.now() + 1000)')
        self.assertEqual(self.driver.execute_script(f'return {figure}.ticks') - before, 100)
        # ? lists the keys.
        body.send_keys('?')
        browser.wait_for(self.driver, 'return document.getElementById("help").open')
        self.assertIn('Space', self.driver.find_element(By.ID, 'help').text)

    def test_the_toolbar_hides_after_three_seconds_without_input_and_shows_on_a_move(self):
        self.load('?seed=14')
        toolbar = 'return getComputedStyle(document.querySelector(".toolbar")).opacity'
        self.driver.execute_script('lumetraTestClock.advanceTo(lumetraTestClock.now() + 2900)')
        self.assertNotEqual(self.driver.execute_script(toolbar), '0')
        self.driver.execute_script('lumetraTestClock.advanceTo(lumetraTestClock.now() + 200)')
        browser.wait_for(self.driver, f'{toolbar} === "0"')
        # (Two moves, so that one of them moves the pointer wherever it stood.)
        ActionChains(self.driver).move_to_element_with_offset(self.driver.find_element(By.ID, 'stage'), 30, 30) \
            .move_by_offset(5, 5).perform()
        browser.wait_for(self.driver, 'return getComputedStyle(document.querySelector(".toolbar")).opacity === "0.55"')

    def test_with_reduced_motion_the_page_starts_paused_on_a_finished_figure(self):
        driver = browser.start_browser(media={'prefers-reduced-motion': 'reduce'})
        try:
            browser.set_viewport(driver, 320, 240)
            driver.get(self.server.url('index.html', '?seed=13&object-size=25'))
            browser.wait_for_figures(driver)
            self.assertEqual(driver.find_element(By.ID, 'pause').text, 'Play')
            driver.execute_script('lumetraTestClock.advanceTo(lumetraTestClock.now() + 60000)')
            self.assertEqual(driver.execute_script('return lumetraTestClock.figures[0].ticks'), 361)
            width, _, page = browser.canvas_pixels(driver, driver.find_element(By.ID, 'figure'))
            # As a page in motion shows it at its last tick, 361 periods of 20 ms
            # in, for the completion delay that follows.
            self.forget_settings()
            self.load('?seed=13&object-size=25', width=320, height=240)
            self.driver.execute_script('lumetraTestClock.advanceTo(361 * 20)')
            self.assertEqual(self.driver.execute_script(
                'return [lumetraTestClock.figures[0].ticks, lumetraTestClock.figures[0].holding]'), [361, True])
            _, _, expected = self.canvas()
            self.assertGreater(lit_pixels(expected), 0)
            self.assertTrue(page == expected, browser.first_difference(width, expected, page))
            # Play goes on from there: the hold, then the next figure.
            driver.find_element(By.ID, 'pause').click()
            browser.wait_for(driver, 'return document.getElementById("pause").textContent === "Pause"')
            self.assertEqual(driver.execute_script(
                'return lumetraTestClock.runTicks(lumetraTestClock.figures[0], 400)'), 400)
        finally:
            browser.stop_browser(driver)

    def test_notices_go_after_a_few_seconds_and_cut_long_values(self):
        self.load('?seed=2&object-size=' + '9' * 5000)
        notice = self.driver.find_element(By.ID, 'notice')
        self.assertIn('Not taken from the link', notice.text)
        self.assertIn('…', notice.text)
        self.assertLess(len(notice.text), 300)
        self.assertEqual(self.driver.execute_script('return document.getElementById("notice").getAttribute("role")'),
                         'status')
        self.driver.execute_script('lumetraTestClock.advanceTo(lumetraTestClock.now() + 8000)')
        self.assertEqual(notice.text, '')

    def test_no_accessibility_violations_on_the_page_or_in_the_open_dialogs(self):
        self.load('?seed=1')
        self.run_ticks(50)
        self.assertEqual(browser.axe_violations(self.driver), [])
        for opener, dialog in (('open-settings', 'settings'), ('open-help', 'help')):
            with self.subTest(dialog):
                self.load('?seed=1')
                self.driver.find_element(By.ID, opener).click()
                browser.wait_for(self.driver, f'return document.getElementById("{dialog}").open')
                self.assertEqual(browser.axe_violations(self.driver), [])

    def test_on_a_phone_the_settings_buttons_stay_whole(self):
        driver = browser.start_browser(scale=3)
        try:
            browser.set_viewport(driver, 390, 844)
            driver.get(self.server.url('index.html', '?seed=1'))
            browser.wait_for_figures(driver)
            driver.find_element(By.ID, 'open-settings').click()
            browser.wait_for(driver, 'return document.getElementById("settings").open')
            boxes = driver.execute_script('''
                const box = (selector) => document.querySelector(selector).getBoundingClientRect();
                const cancel = box('#settings [data-command="2"]'), ok = box('#settings [data-command="1"]');
                return [cancel.top, ok.top, cancel.left >= 0, ok.right <= box('#settings').right,
                        cancel.width > 40, ok.width > 40];''')
            self.assertEqual(boxes[0], boxes[1])
            self.assertEqual(boxes[2:], [True] * 4)
        finally:
            browser.stop_browser(driver)

    def test_from_a_file_the_page_says_to_serve_it(self):
        driver = browser.start_browser(virtual_clock=False)
        try:
            driver.get('file://' + os.path.join(os.path.abspath(browser.SITE), 'index.html'))
            notice = browser.wait_for(driver, '''
                const text = document.getElementById('notice').textContent;
                return text.includes('http.server') && text;''')
            self.assertIn('serve the folder', notice)
        finally:
            browser.stop_browser(driver)

    def test_without_webassembly_the_page_says_so(self):
        # As a browser that has none, or has it turned off by policy: the
        # global is gone before the page's scripts run.
        driver = browser.start_browser(virtual_clock=False)
        try:
            driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': 'delete globalThis.WebAssembly;'})
            driver.get(self.server.url('index.html'))
            browser.wait_for(driver, 'return document.body.classList.contains("unavailable")')
            self.assertIn('WebAssembly', driver.find_element(By.ID, 'notice').text)
            self.assertFalse(driver.find_element(By.ID, 'open-settings').is_displayed())
        finally:
            browser.stop_browser(driver)


if __name__ == '__main__':
    unittest.main(verbosity=2)
