"""The settings panel against `lumetra config`: the same changes made in the
page's form and given to config on a settings file, from the same stored
values, give the same warnings and store the same 32-bit numbers; a reload
shows what config lists; a link's settings stand over the stored ones.

localStorage holds each value as the registry editor exports it
(software\\vorlint\\zelqa\\Settings\\Name = dword:XXXXXXXX), so the page's
storage and the settings file compare text for text."""
import os
import re
import subprocess
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser

KEY = 'software\\vorlint\\zelqa\\Settings'
NUMBER_BOXES = {'--images-per-sec': 1002, '--object-size': 1003, '--end-delay': 1043}
# config's option for each check box and radio button, as its listing names them.
BOX_OPTIONS = {
    '--colour high': 1013, '--colour medium': 1014, '--colour low': 1015,
    '--rotations none': 1016, '--rotations clockwise': 1017, '--rotations anticlockwise': 1018,
    '--shapes circle': 1005, '--shapes square': 1006, '--shapes diamond': 1007, '--shapes star8': 1008,
    '--shapes star4': 1009, '--shapes triangle': 1010, '--shapes pyramid': 1011, '--shapes star6': 1012,
    '--connect-dots / --no-connect-dots': 1004,
    '--zoom high': 1029, '--zoom medium': 1030, '--zoom low': 1031, '--zoom very-high': 1032,
    '--zoom 1-phase': 1033, '--zoom 2-phase': 1034, '--zoom 4-phase': 1035,
    '--zoom start-small': 1039, '--zoom start-large': 1040,
}
GROUPS = {'--shapes': ('circle', 'square', 'triangle', 'star4', 'diamond', 'pyramid', 'star6', 'star8'),
          '--rotations': ('none', 'clockwise', 'anticlockwise'),
          '--zoom': ('low', 'medium', 'high', 'very-high', '1-phase', '2-phase', '4-phase', 'start-small',
                     'start-large')}

# name, the stored values to start from (config options on a new file, or raw
# numbers by name), the changes (config's options), and for a change that a
# box refuses the text that the box is given back.
CASES = [
    ('the-dialog-picture', [],
     ['--select-all', '--images-per-sec', '25', '--object-size', '29', '--end-delay', '3', '--colour', 'medium',
      '--shapes', 'circle,square,diamond', '--rotations', 'clockwise,anticlockwise',
      '--zoom', 'low,2-phase,start-small', '--no-connect-dots'], None),
    ('select-none-saves-a-circle-and-no-rotation', ['--select-all', '--colour', 'low'], ['--select-none'], None),
    ('select-all', ['--select-none'], ['--select-all'], None),
    ('boxes-and-colour', [],
     ['--shapes', 'star4,diamond', '--rotations', 'anticlockwise', '--zoom', 'very-high,2-phase,start-large',
      '--connect-dots', '--colour', 'high'], None),
    ('emptied-boxes-take-the-defaults', ['--images-per-sec', '200', '--object-size', '40', '--end-delay', '9'],
     ['--images-per-sec', '', '--object-size', '', '--end-delay', ''], None),
    ('the-ends-of-the-ranges', [], ['--images-per-sec', '1000', '--object-size', '0', '--end-delay', '60'], None),
    # config reads its numbers as render does, with no plus sign; the box's own reading of one
    # is the dialog's (tests/settings).
    ('signs-and-leading-zeros', [], ['--images-per-sec', '+007', '--object-size', '0500', '--end-delay', '-0'], None),
    ('stored-values-beyond-the-boxes', {'RadiusFactor': 900, 'EndDelay': 90, 'ImagesPerSec': 0},
     ['--colour', 'low'], None),
    ('a-rate-of-zero', ['--images-per-sec', '40'], ['--images-per-sec', '0'], {'--images-per-sec': '40'}),
    ('a-rate-above-the-range', [], ['--images-per-sec', '1001'], {'--images-per-sec': '50'}),
    ('a-size-above-the-range', ['--object-size', '30'], ['--object-size', '501'], {'--object-size': '30'}),
    ('a-delay-above-the-range-puts-back-one', ['--end-delay', '9'], ['--end-delay', '61'], {'--end-delay': '1'}),
    ('a-negative-delay', [], ['--end-delay', '-5'], {'--end-delay': '1'}),
    ('two-refused-boxes', ['--object-size', '12'],
     ['--select-all', '--images-per-sec', '5000', '--object-size', '20', '--end-delay', '99'],
     {'--images-per-sec': '50', '--end-delay': '1'}),
]

WARNING_LINE = re.compile(r'^lumetra: (?:as the dialog opens|--[a-z-]+ \S*): ([^:]+): (.*)$')


def config(settings_file, options):
    """config's exit status and its warnings, as (caption, text)."""
    result = subprocess.run([browser.TOOL, 'config', '--settings', settings_file, *options],
                            capture_output=True, text=True)
    warnings = [match.groups() for match in map(WARNING_LINE.match, result.stderr.splitlines()) if match]
    return result.returncode, warnings


def file_values(settings_file):
    """The stored values of a settings file, name to 'dword:xxxxxxxx'."""
    if not os.path.exists(settings_file):
        return {}
    with open(settings_file, encoding='ascii') as file:
        return dict(re.findall(r'^"(\w+)"=(dword:[0-9a-f]{8})\s*$', file.read(), re.M))


def write_raw_file(settings_file, numbers):
    lines = ['REGEDIT4', '', f'[HKEY_CURRENT_USER\\{KEY}]']
    lines += [f'"{name}"=dword:{number:08x}' for name, number in numbers.items()]
    with open(settings_file, 'w', encoding='ascii', newline='\r\n') as file:
        file.write('\n'.join(lines) + '\n')


def config_listing(settings_file):
    """config's listing of the dialog as it opens: (option, label, state) per control,
    the state a number box's text or whether a box is ticked."""
    output = subprocess.run([browser.TOOL, 'config', '--settings', settings_file], check=True,
                            capture_output=True, text=True).stdout
    controls = []
    for line in output.splitlines()[1:]:
        number = re.match(r'^Display Options  (.+? :)\s+(\S*)\s+(--\S+)$', line)
        if number:
            controls.append((number.group(3), number.group(1), number.group(2)))
            continue
        box = re.match(r'^[A-Za-z ]+?\s{2,}[\[(]([x* ])[\])] (.+?)\s{2,}(--.+)$', line)
        controls.append((box.group(3), box.group(2), box.group(1) != ' '))
    return controls


class SettingsPanelIsTheDialog(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.SiteServer()
        cls.driver = browser.start_browser()
        browser.set_viewport(cls.driver, 900, 700)

    @classmethod
    def tearDownClass(cls):
        browser.stop_browser(cls.driver)
        cls.server.close()

    # ---- the page ----

    def load(self, query=''):
        self.driver.get(self.server.url('index.html', query))
        browser.wait_for_figures(self.driver)

    def store(self, values):
        """localStorage as a settings file holds these values."""
        self.driver.execute_script('''
            localStorage.clear();
            localStorage.setItem(arguments[0], '');
            for (const [name, text] of Object.entries(arguments[1]))
                localStorage.setItem(arguments[0] + '\\\\' + name, text);''', KEY, values)

    def stored(self):
        return self.driver.execute_script('''
            const values = {};
            for (let i = 0; i < localStorage.length; ++i) {
                const item = localStorage.key(i);
                if (item.startsWith(arguments[0] + '\\\\'))
                    values[item.slice(arguments[0].length + 1)] = localStorage.getItem(item);
            }
            return values;''', KEY)

    def control(self, id):
        return self.driver.find_element(By.CSS_SELECTOR, f'#settings [data-control="{id}"]')

    def take_warnings(self):
        """The message boxes that are up, one after the other, each closed with its OK."""
        # The page shows the next warning on the box's close event, which comes
        # after the click: a listener of the suite's, added after the page's,
        # counts the closes that the page has handled.
        self.driver.execute_script('''
            const box = document.getElementById('warning');
            if (box.suiteCloses === undefined) {
                box.suiteCloses = 0;
                box.addEventListener('close', () => { box.suiteCloses += 1; });
            }''')
        warnings = []
        while self.driver.execute_script('return document.getElementById("warning").open'):
            caption = self.driver.find_element(By.ID, 'warning-caption').text
            text = self.driver.find_element(By.ID, 'warning-text').text
            warnings.append((caption, text))
            closes = self.driver.execute_script('return document.getElementById("warning").suiteCloses')
            self.driver.find_element(By.CSS_SELECTOR, '#warning button').click()
            browser.wait_for(self.driver, f'return document.getElementById("warning").suiteCloses === {closes + 1}')
        return warnings

    def open_panel(self):
        self.driver.find_element(By.ID, 'open-settings').click()
        browser.wait_for(self.driver, 'return document.getElementById("settings").open')
        return self.take_warnings()

    def wait_closed(self):
        browser.wait_for(self.driver, 'return !document.getElementById("settings").open')

    def press(self, command):
        self.driver.find_element(By.CSS_SELECTOR, f'#settings [data-command="{command}"]').click()

    def paste(self, id, text):
        """A box's whole text at once, as a paste puts it; the box reports it."""
        self.driver.execute_script('''
            arguments[0].value = arguments[1];
            arguments[0].dispatchEvent(new InputEvent('input', {inputType: 'insertFromPaste', bubbles: true}));''',
                                   self.control(id), text)

    def set_box(self, id, ticked):
        if self.control(id).is_selected() != ticked:
            self.control(id).click()

    def make_changes(self, options):
        """What config does with these options, in its order: Select All or
        None, the boxes, then each number; the warnings on the way."""
        pairs = {}
        flags = []
        at = 0
        while at < len(options):
            if options[at] in ('--select-all', '--select-none', '--connect-dots', '--no-connect-dots'):
                flags.append(options[at])
                at += 1
            else:
                pairs[options[at]] = options[at + 1]
                at += 2
        if '--select-all' in flags:
            self.press(1041)
        if '--select-none' in flags:
            self.press(1042)
        if '--colour' in pairs:
            self.control(BOX_OPTIONS[f'--colour {pairs["--colour"]}']).click()
        for group, names in GROUPS.items():
            if group in pairs:
                chosen = pairs[group].split(',')
                for name in names:
                    self.set_box(BOX_OPTIONS[f'{group} {name}'], name in chosen)
        if '--connect-dots' in flags or '--no-connect-dots' in flags:
            self.set_box(1004, '--connect-dots' in flags)
        warnings = []
        for option, id in NUMBER_BOXES.items():
            if option in pairs:
                self.paste(id, pairs[option])
                warnings += self.take_warnings()
        return warnings

    def listing(self):
        """The open panel's controls as config lists them: (option, label, state)."""
        rows = self.driver.execute_script('''
            return [...document.querySelectorAll('#settings [data-control]')].map((control) => [
                Number(control.dataset.control),
                (control.type === 'text' ? control.labels[0] : control.closest('label')).textContent.trim(),
                control.type === 'text' ? control.value : control.checked]);''')
        options = {**{id: option for option, id in NUMBER_BOXES.items()}, **{id: option for option, id in BOX_OPTIONS.items()}}
        return [(options[id], label, state) for id, label, state in rows]

    # ---- the cases ----

    def start_from(self, name, start):
        settings_file = os.path.join(browser.OUT, f'{name}.reg')
        if os.path.exists(settings_file):
            os.remove(settings_file)
        if isinstance(start, dict):
            write_raw_file(settings_file, start)
        elif start:
            self.assertEqual(config(settings_file, start)[0], 0)
        self.load()
        self.store(file_values(settings_file))
        self.load()
        return settings_file

    def test_changes_store_what_config_stores(self):
        for name, start, changes, put_back in CASES:
            with self.subTest(name):
                settings_file = self.start_from(name, start)
                before = file_values(settings_file)
                status, config_warnings = config(settings_file, changes)
                opening = self.open_panel()
                page_warnings = opening + self.make_changes(changes)
                self.assertEqual(page_warnings, config_warnings)
                if put_back is None:
                    self.assertEqual(status, 0)
                else:
                    # config saves nothing; the page's boxes show what the dialog put back,
                    # and OK saves what config saves with those texts.
                    self.assertEqual(status, 2)
                    self.assertEqual(file_values(settings_file), before)
                    for option, text in put_back.items():
                        self.assertEqual(self.control(NUMBER_BOXES[option]).get_attribute('value'), text)
                    again = [put_back.get(options[i - 1], option) if i and options[i - 1] in put_back else option
                             for options in [changes] for i, option in enumerate(options)]
                    self.assertEqual(config(settings_file, again)[0], 0)
                self.press(1)
                self.wait_closed()
                self.assertEqual(self.stored(), file_values(settings_file))

                # A reload opens the panel on the stored values, as config lists them.
                self.load()
                self.open_panel()
                self.assertEqual(self.listing(), config_listing(settings_file))
                self.press(2)
                self.assertEqual(browser.console_errors(self.driver), [])

    def test_typing_is_checked_digit_by_digit(self):
        settings_file = self.start_from('typed', [])
        self.open_panel()
        box = self.control(1002)
        box.send_keys(Keys.CONTROL, 'a')
        # A letter is not taken from the keyboard; at the fourth digit 1001 is
        # refused and the rate in force, 100 from the third, is put back.
        box.send_keys('1x0')
        self.assertEqual(box.get_attribute('value'), '10')
        box.send_keys('01')
        self.assertEqual(self.take_warnings(), [('Images Per Second', 'Entry must be between 1 and 1000')])
        self.assertEqual(box.get_attribute('value'), '100')
        # Enter in a box presses OK, as the dialog's default button.
        size = self.control(1003)
        size.send_keys(Keys.CONTROL, 'a')
        size.send_keys(Keys.BACKSPACE, '35', Keys.ENTER)
        self.assertEqual(config(settings_file, ['--images-per-sec', '100', '--object-size', '35'])[0], 0)
        self.assertEqual(self.stored(), file_values(settings_file))

    def test_cancel_and_escape_store_nothing(self):
        settings_file = self.start_from('cancelled', ['--shapes', 'star6', '--object-size', '17'])
        for close in ('cancel', 'escape'):
            with self.subTest(close):
                self.open_panel()
                self.press(1041)
                self.paste(1003, '44')
                if close == 'cancel':
                    self.press(2)
                else:
                    self.control(1002).send_keys(Keys.ESCAPE)
                self.wait_closed()
                self.assertEqual(self.stored(), file_values(settings_file))

    def test_a_links_settings_stand_over_the_stored_ones(self):
        settings_file = self.start_from('linked', ['--object-size', '40', '--shapes', 'star8', '--colour', 'low',
                                                   '--rotations', 'clockwise'])
        before = file_values(settings_file)
        self.load('?seed=5&object-size=30&shapes=square,circle')
        # The figure is drawn on the link's settings over the stored ones, as
        # render draws with its options over the settings file.
        figure = self.driver.execute_script(
            'return lumetraTestClock.runTicks(lumetraTestClock.figures[0], 200)')
        self.assertEqual(figure, 200)
        size = self.driver.execute_script(
            'const c = document.getElementById("figure"); return `${c.width}x${c.height}`')
        width, _, expected = browser.render(['--settings', settings_file, '--seed', '5', '--size', size,
                                             '--ticks', '200', '--object-size', '30', '--shapes', 'square,circle'],
                                            'linked')
        _, _, page = browser.canvas_pixels(self.driver, self.driver.find_element(By.ID, 'figure'))
        self.assertTrue(page == expected, browser.first_difference(width, expected, page))

        # The panel shows the settings in force; nothing is stored until OK,
        # which stores them and takes them out of the address (the seed stays).
        self.open_panel()
        self.assertEqual(self.control(1003).get_attribute('value'), '30')
        self.assertTrue(self.control(1006).is_selected() and self.control(1005).is_selected())
        self.assertFalse(self.control(1008).is_selected())
        self.assertEqual(self.stored(), before)
        self.press(1)
        self.assertEqual(config(settings_file, ['--object-size', '30', '--shapes', 'square,circle'])[0], 0)
        self.assertEqual(self.stored(), file_values(settings_file))
        self.assertEqual(self.driver.execute_script('return location.search'), '?seed=5')

    def test_a_link_value_out_of_range_is_named_and_left_out(self):
        self.start_from('bad-link', ['--object-size', '12'])
        self.load('?object-size=900&shapes=hexagon&end-delay=2')
        notice = self.driver.find_element(By.ID, 'notice').text
        self.assertIn('object-size=900: Entry must be between 0 and 500 %', notice)
        self.assertIn("shapes=hexagon: unknown name 'hexagon' (one of: circle square triangle star4 diamond pyramid "
                      'star6 star8 all)', notice)
        self.open_panel()
        self.assertEqual(self.control(1003).get_attribute('value'), '12')
        self.assertEqual(self.control(1043).get_attribute('value'), '2')


if __name__ == '__main__':
    unittest.main(verbosity=2)
