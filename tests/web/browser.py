"""What the browser suites share: the site served on 127.0.0.1 from a
subfolder, headless Chromium (Debian's, driven through Debian's chromedriver
and Selenium), the virtual clock put into every page, PNG reading, and the
native tool.

Environment (set by tests/web/CMakeLists.txt):
  LUMETRA_SITE    the built site (build/web/site)
  LUMETRA_TOOL    the native lumetra, the reference
  LUMETRA_SOURCE  the source tree (docs/gallery)
  LUMETRA_OUT     a scratch folder for this suite
"""
import base64
import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

SITE = os.environ.get('LUMETRA_SITE', '')
TOOL = os.environ.get('LUMETRA_TOOL', '')
SOURCE = os.environ.get('LUMETRA_SOURCE', os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
OUT = os.environ.get('LUMETRA_OUT') or tempfile.mkdtemp(prefix='lumetra-web-')
os.makedirs(OUT, exist_ok=True)

# The site is served from a folder below the root, as it would be on a shared host.
SITE_PATH = '/lumetra/site/'


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.js': 'text/javascript', '.wasm': 'application/wasm',
                      '.webmanifest': 'application/manifest+json'}

    def __init__(self, *args, **kwargs):
        # The folder that the server serves now (SiteServer.folder).
        super().__init__(*args, directory=args[2].folder, **kwargs)

    def translate_path(self, path):
        path = path.split('?', 1)[0].split('#', 1)[0]
        if not path.startswith(SITE_PATH):
            return os.path.join(SITE, 'no such file')
        return super().translate_path('/' + path[len(SITE_PATH):])

    def send_head(self):
        # A file is never 'not modified' here: the server compares times to
        # the second, and a suite may serve the next build from a folder
        # written within the second of the last one (a fresh clone builds the
        # site just before its suites), whose older-looking files would
        # then be answered with 304 and the old bytes kept.
        del self.headers['If-Modified-Since']
        return super().send_head()

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, *args):
        pass


class SiteServer:
    """The site over HTTP on a free port of 127.0.0.1, on a thread of its own;
    folder may change to serve another build at the same address."""

    def __init__(self, folder=None):
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), QuietHandler)
        self.server.folder = folder or SITE
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.base = f'http://127.0.0.1:{self.server.server_port}{SITE_PATH}'

    def url(self, page='index.html', query=''):
        return self.base + page + query

    @property
    def folder(self):
        return self.server.folder

    @folder.setter
    def folder(self, folder):
        self.server.folder = folder

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def start_browser(scale=1, virtual_clock=True, extra_arguments=(), prefs=None, media=None):
    """Headless Chromium with a profile of its own and nothing that calls home."""
    profile = tempfile.mkdtemp(prefix='chromium-', dir=OUT)
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    arguments = ['--headless=new', f'--user-data-dir={profile}', '--disable-gpu',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--no-first-run', '--no-default-browser-check', '--disable-default-apps',
                 '--disable-extensions', '--disable-features=Translate,MediaRouter',
                 '--force-color-profile=srgb', f'--force-device-scale-factor={scale}',
                 '--window-size=1280,800', *extra_arguments]
    if os.geteuid() == 0:
        arguments.append('--no-sandbox')  # Chromium's sandbox refuses to run as root
    for argument in arguments:
        options.add_argument(argument)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    if prefs:
        options.add_experimental_option('prefs', prefs)
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    driver.lumetra_profile = profile
    if media:
        # As the system sets them: {'prefers-reduced-motion': 'reduce'}, for every page from now on.
        driver.execute_cdp_cmd('Emulation.setEmulatedMedia',
                               {'features': [{'name': name, 'value': value} for name, value in media.items()]})
    if virtual_clock:
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'virtual_clock.js'), encoding='utf-8') as script:
            driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': script.read()})
    return driver


def stop_browser(driver):
    driver.quit()
    shutil.rmtree(driver.lumetra_profile, ignore_errors=True)


def set_viewport(driver, width, height):
    """The page's size in CSS pixels; the device pixels follow from the browser's scale."""
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                           {'width': width, 'height': height, 'deviceScaleFactor': 0, 'mobile': False})


AXE = os.environ.get('LUMETRA_AXE', os.path.join(SOURCE, 'build', 'npm', 'node_modules', 'axe-core', 'axe.min.js'))


def axe_violations(driver):
    """axe-core's violations on the page as it stands: (rule, [targets])."""
    assert os.path.exists(AXE), f'{AXE} is missing: scripts/setup.sh test installs axe-core from npm'
    # axe-core waits on timers, which the virtual clock would hold: it loads
    # and runs on the browser's own, and the page's come back after.
    driver.execute_script('''
        globalThis.suiteTimers = { setTimeout: globalThis.setTimeout, clearTimeout: globalThis.clearTimeout };
        Object.assign(globalThis, globalThis.lumetraTestClock?.realTimers ?? suiteTimers);''')
    with open(AXE, encoding='utf-8') as script:
        driver.execute_script(script.read())
    results = driver.execute_async_script('''
        const done = arguments[arguments.length - 1];
        axe.run(document).then((results) => {
            Object.assign(globalThis, suiteTimers);
            done(results.violations.map(
                (violation) => [violation.id, violation.nodes.map((node) => node.target.join(' '))]));
        });''')
    return [tuple(violation) for violation in results]


def console_errors(driver):
    return [entry['message'] for entry in driver.get_log('browser') if entry['level'] == 'SEVERE']


def wait_for(driver, script, timeout=20):
    """Waits until the script's value is true; returns it."""
    return WebDriverWait(driver, timeout, poll_frequency=0.02).until(lambda d: d.execute_script(script))


def wait_until(condition, timeout=20):
    """Waits until condition() is true (a file, a canvas's pixels); returns its value."""
    return WebDriverWait(None, timeout, poll_frequency=0.05).until(lambda _: condition())


def animation_frames(driver, count):
    """Returns once the page has drawn this many more frames."""
    driver.execute_async_script('''
        const done = arguments[arguments.length - 1];
        let left = arguments[0];
        const frame = () => (--left > 0 ? requestAnimationFrame(frame) : done());
        requestAnimationFrame(frame);''', count)


def wait_for_figures(driver, count=1):
    wait_for(driver, f'return globalThis.lumetraTestClock && lumetraTestClock.figures.length >= {count}')


# The canvas's pixels, as getImageData gives them, through base64.
_CANVAS_PIXELS = '''
const canvas = arguments[0];
const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
let text = '';
for (let at = 0; at < data.length; at += 32768)
    text += String.fromCharCode.apply(null, data.subarray(at, at + 32768));
return [canvas.width, canvas.height, btoa(text)];
'''


def canvas_pixels(driver, canvas):
    """(width, height, RGBA bytes) of a canvas element."""
    width, height, text = driver.execute_script(_CANVAS_PIXELS, canvas)
    return width, height, base64.b64decode(text)


def read_png(path):
    """(width, height, RGBA bytes) of a non-interlaced 8-bit RGB or RGBA PNG,
    which is what lumetra render and Chromium write."""
    with open(path, 'rb') as file:
        data = file.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', f'{path} is not a PNG'
    at, chunks, header = 8, [], None
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], 'big')
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            header = body
        elif kind == b'IDAT':
            chunks.append(body)
        at += 12 + length
    width, height = int.from_bytes(header[0:4], 'big'), int.from_bytes(header[4:8], 'big')
    depth, colour, interlace = header[8], header[9], header[12]
    assert depth == 8 and colour in (2, 6) and interlace == 0, f'{path}: an 8-bit RGB or RGBA PNG expected'
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b''.join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        _unfilter(kind, line, previous, channels)
        rows.append(line)
        previous = line
    pixels = b''.join(rows)
    if channels == 4:
        return width, height, pixels
    rgba = bytearray(width * height * 4)
    rgba[0::4], rgba[1::4], rgba[2::4] = pixels[0::3], pixels[1::3], pixels[2::3]
    rgba[3::4] = b'\xff' * (width * height)
    return width, height, bytes(rgba)


def _unfilter(kind, line, previous, step):
    if kind == 0:
        return
    if kind == 2:
        line[:] = bytes((a + b) & 0xFF for a, b in zip(line, previous))
        return
    for i in range(len(line)):
        left = line[i - step] if i >= step else 0
        up = previous[i]
        if kind == 1:
            line[i] = (line[i] + left) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
        else:
            corner = previous[i - step] if i >= step else 0
            estimate = left + up - corner
            pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
            best = left if pa <= pb and pa <= pc else up if pb <= pc else corner
            line[i] = (line[i] + best) & 0xFF


def render(arguments, name):
    """(width, height, RGBA) of lumetra render with these arguments."""
    path = os.path.join(OUT, f'{name}.png')
    subprocess.run([TOOL, 'render', *arguments, '--out', path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return read_png(path)


def first_difference(width, expected, actual):
    """A sentence on where two RGBA pictures of one width first differ, and how many pixels do."""
    differing = [i for i in range(0, min(len(expected), len(actual)), 4) if expected[i:i + 4] != actual[i:i + 4]]
    if not differing:
        return 'sizes differ' if len(expected) != len(actual) else 'identical'
    at = differing[0]
    x, y = (at // 4) % width, (at // 4) // width
    return (f'{len(differing)} pixels differ, the first at ({x}, {y}): '
            f'render {tuple(expected[at:at + 3])}, page {tuple(actual[at:at + 3])}')
