"""What the end-to-end cases of Lumetra.scr share: a virtual X display
(Xvfb on a free display number), a throw-away 32-bit Wine prefix, xdotool for
the user's keys, clicks and moves, screenshots read with xwd, and the saver's
and the test parent's processes.

Every wait here waits for a state (a window, a pointer position, a picture,
a line from the test parent, a process's end) and fails after a generous
deadline; none waits for a time to pass.

Environment (set by tests/windows/CMakeLists.txt):
  LUMETRA_E2E_DIR          state folder (display, prefix, screenshots)
  LUMETRA_SCR              the built Lumetra.scr
  LUMETRA_PREVIEW_PARENT   tests/windows/preview_parent.exe
  LUMETRA_WINDOWS_VERSION  winxp, win7 or win10 (win7 when unset): the version
                           the prefix reports; each has its own state folder
"""
import hashlib
import os
import shutil
import signal
import subprocess
import time

import numpy

VERSION = os.environ.get('LUMETRA_WINDOWS_VERSION', '')
STATE = os.environ.get('LUMETRA_E2E_DIR', '') + (f'-{VERSION}' if VERSION else '')
SCR = os.environ.get('LUMETRA_SCR', '')
PREVIEW_PARENT = os.environ.get('LUMETRA_PREVIEW_PARENT', '')
SCREEN_WIDTH, SCREEN_HEIGHT = 800, 600
SETTINGS_KEY = r'HKCU\software\vorlint\zelqa\Settings'
# Wine's own fonts, from the fonts-wine package.
WINE_FONTS = '/usr/share/wine/fonts'
# How long a closing input may take to end the saver.
CLOSE_LIMIT_MS = 1000
# The deadline of a wait for something that takes well under a second.
SOON = 15

WINE_ENVIRONMENT = {'WINEPREFIX': os.path.join(STATE, 'prefix'), 'WINEARCH': 'win32', 'WINEDEBUG': '-all',
                    'WINEDLLOVERRIDES': 'mscoree,mshtml='}


class Failure(Exception):
    """A check of a case that does not hold."""


class WineCrashed(Exception):
    """Wine itself ended by SIGSEGV: not a fault of the program, whose faults
    are Windows exceptions that Wine's debugger reports with a status of its
    own. The case runs again, once."""


def environment():
    variables = dict(os.environ, **WINE_ENVIRONMENT)
    display = os.path.join(STATE, 'display')
    if os.path.exists(display):
        with open(display, encoding='ascii') as file:
            variables['DISPLAY'] = file.read().strip()
    return variables


def now_ms():
    return time.monotonic_ns() // 1_000_000


def wait_until(condition, what, deadline=SOON, alive=()):
    """Polls condition() until it gives something true and returns that; fails
    with "what" after deadline seconds, or at once when a process in alive ends."""
    end = time.monotonic() + deadline
    while True:
        value = condition()
        if value:
            return value
        for process in alive:
            process.check_running(what)
        if time.monotonic() > end:
            raise Failure(f'{what} (after {deadline} s)')
        time.sleep(0.01)


def _crashed(status):
    return status in (-signal.SIGSEGV, 128 + signal.SIGSEGV)


def wine(*arguments, timeout=20, cwd=None):
    """Runs a program under Wine to its end: (status, standard output)."""
    try:
        done = subprocess.run(['wine', *arguments], env=environment(), cwd=cwd, timeout=timeout,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return 124, ''
    if _crashed(done.returncode):
        raise WineCrashed(f'wine {" ".join(arguments)}')
    return done.returncode, done.stdout.decode('utf-8', 'replace').replace('\r', '')


class WineProcess:
    """A program started under Wine and left running; its standard output to a file."""

    def __init__(self, name, arguments, output=None, cwd=None):
        self.name = name
        self.output = output
        sink = open(output, 'wb') if output else subprocess.DEVNULL
        self.process = subprocess.Popen(['wine', *arguments], env=environment(), cwd=cwd,
                                        stdin=subprocess.DEVNULL, stdout=sink, stderr=subprocess.DEVNULL)
        if output:
            sink.close()

    def running(self):
        status = self.process.poll()
        if status is not None and _crashed(status):
            raise WineCrashed(self.name)
        return status is None

    def check_running(self, what):
        if not self.running():
            raise Failure(f'{what}: {self.name} ended (status {self.process.returncode})')

    def wait_for_exit(self, what, limit_ms=CLOSE_LIMIT_MS):
        """Waits for the process to end successfully within limit_ms; returns the ms it took."""
        start = now_ms()
        while self.running():
            if now_ms() - start > limit_ms:
                raise Failure(f'{what}: {self.name} still runs after {now_ms() - start} ms')
            time.sleep(0.005)
        elapsed = now_ms() - start
        if self.process.returncode != 0:
            raise Failure(f'{what}: {self.name} ended with status {self.process.returncode}')
        return elapsed

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()

    def lines(self):
        with open(self.output, encoding='utf-8', errors='replace') as file:
            return file.read().replace('\r', '').splitlines(keepends=True)

    def wait_for_line(self, starts, what, deadline=SOON):
        """The first whole line of the output that starts with one of starts."""
        def found():
            return next((line.rstrip('\n') for line in self.lines()
                         if line.endswith('\n') and line.startswith(starts)), None)
        return wait_until(found, what, deadline)


# ---- the display and the prefix ------------------------------------------------

def _free_display():
    for number in range(90, 141):
        if not os.path.exists(f'/tmp/.X{number}-lock') and not os.path.exists(f'/tmp/.X11-unix/X{number}'):
            return number
    raise Failure('no free X display number')


def setup():
    for tool in ('wine', 'wineboot', 'wineserver', 'winecfg', 'Xvfb', 'xdotool', 'xwd', 'convert'):
        if not shutil.which(tool):
            raise Failure(f'{tool} is not installed')
    if not os.path.exists(os.path.join(WINE_FONTS, 'marlett.ttf')):
        raise Failure("Wine's fonts (fonts-wine) are not installed")
    cleanup()
    os.makedirs(STATE, exist_ok=True)
    shutil.rmtree(os.path.join(STATE, 'prefix'), ignore_errors=True)
    for name in os.listdir(STATE):
        if name.endswith(('.png', '.ppm')):
            os.remove(os.path.join(STATE, name))
    number = _free_display()
    # The display ends by itself after a quarter of an hour should cleanup never run.
    with open(os.path.join(STATE, 'xvfb.log'), 'wb') as log:
        xvfb = subprocess.Popen(['timeout', '900', 'Xvfb', f':{number}', '-screen', '0',
                                 f'{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24', '-br', '-nolisten', 'tcp'],
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
    with open(os.path.join(STATE, 'xvfb.pid'), 'w', encoding='ascii') as file:
        file.write(f'{xvfb.pid}\n')
    with open(os.path.join(STATE, 'display'), 'w', encoding='ascii') as file:
        file.write(f':{number}\n')
    wait_until(lambda: _quiet(['xdotool', 'getmouselocation']) == 0, f'Xvfb did not start on :{number}',
               deadline=10)
    with open(os.path.join(STATE, 'wineboot.log'), 'wb') as log:
        try:
            booted = subprocess.run(['wineboot', '-i'], env=environment(), stdin=subprocess.DEVNULL,
                                    stdout=log, stderr=log, timeout=180).returncode
        except subprocess.TimeoutExpired:
            booted = 124
    if booted != 0:
        raise Failure('wineboot -i failed or timed out')
    if _quiet(['winecfg', '-v', VERSION or 'win7']) != 0:
        raise Failure('winecfg -v failed')
    # Wine draws the caption's close box with a character of its Marlett font
    # (fonts-wine), which this Wine does not find in its own folder: without
    # it the box shows the letter "r".
    shutil.copy(os.path.join(WINE_FONTS, 'marlett.ttf'),
                os.path.join(STATE, 'prefix', 'drive_c', 'windows', 'Fonts'))
    # There is no window manager on the display: Wine must not wait for one to
    # hide a window (it would, two seconds each time).
    if wine('reg', 'add', r'HKCU\Software\Wine\X11 Driver', '/v', 'Managed', '/t', 'REG_SZ', '/d', 'N',
            '/f')[0] != 0:
        raise Failure('could not set up the prefix')
    # One server for the whole run; it lingers half a minute after its last client.
    _quiet(['wineserver', '-p30'])
    version = ' '.join(line for line in wine('cmd', '/c', 'ver')[1].splitlines() if line.strip())
    print(f'display :{number}, prefix {WINE_ENVIRONMENT["WINEPREFIX"]}, {version}')


def cleanup():
    if os.path.isdir(os.path.join(STATE, 'prefix')):
        _quiet(['wineserver', '-k'])
    pid_file = os.path.join(STATE, 'xvfb.pid')
    if os.path.exists(pid_file):
        with open(pid_file, encoding='ascii') as file:
            pid = int(file.read().strip() or 0)
        if pid:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        os.remove(pid_file)
    if os.path.exists(os.path.join(STATE, 'display')):
        os.remove(os.path.join(STATE, 'display'))


def _quiet(command):
    return subprocess.run(command, env=environment(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode


def check_display():
    if not os.path.exists(os.path.join(STATE, 'display')):
        raise Failure('no display: the setup did not run')


# ---- settings, input, windows ------------------------------------------------------

def reset_settings():
    wine('reg', 'delete', SETTINGS_KEY, '/f')


def set_setting(name, value):
    if wine('reg', 'add', SETTINGS_KEY, '/v', name, '/t', 'REG_DWORD', '/d', str(value), '/f')[0] != 0:
        raise Failure(f'reg add {name} {value}')


def xdotool(*arguments):
    done = subprocess.run(['xdotool', *map(str, arguments)], env=environment(), stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return done.returncode, done.stdout.decode()


def pointer():
    """Where the X server has the pointer."""
    fields = dict(field.split(':') for field in xdotool('getmouselocation')[1].split())
    return int(fields['x']), int(fields['y'])


def move_pointer(x, y):
    """Moves the pointer to x, y and waits until the server has it there."""
    xdotool('mousemove', x, y)
    wait_until(lambda: pointer() == (x, y), f'the pointer did not reach {x},{y}')


def place_pointer(x, y):
    """Puts the pointer at x, y through Wine (SetCursorPos), so that Wine's
    record of where it stands is the X server's: Wine answers GetCursorPos
    from that record for a tenth of a second after a change it has seen, and
    a saver started then would take a position from before a move that only
    the X server saw. Waits until the server has the pointer there."""
    status, output = wine(PREVIEW_PARENT, '--pointer', str(x), str(y))
    if status != 0 or output.split() != [str(x), str(y)]:
        raise Failure(f'Wine did not put the pointer at {x},{y} ({output.strip()})')
    wait_until(lambda: pointer() == (x, y), f'the pointer did not reach {x},{y}')


def centre_pointer():
    place_pointer(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)


def windows_named(pattern):
    status, output = xdotool('search', '--name', pattern)
    return output.split() if status == 0 else []


# ---- screenshots ---------------------------------------------------------------------

class Screenshot:
    """The root window as xwd gives it; pixels as a height x width x 3 array.
    xwd builds the root's picture from the top-level windows and shows one that
    lies wholly inside another as a black rectangle (the display itself is
    right): good for the saver's windows here, which never do; the dialog
    driver reads warning boxes from the screen itself."""

    def __init__(self):
        # xwd fails when a window it walks goes away meanwhile: it reads again.
        self.xwd = wait_until(self._read, 'xwd could not read the screen')
        self.digest = hashlib.sha256(self.xwd).digest()
        self._pixels = None

    @staticmethod
    def _read():
        done = subprocess.run(['xwd', '-root', '-silent'], env=environment(), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return done.stdout if done.returncode == 0 else None

    @property
    def pixels(self):
        if self._pixels is None:
            self._pixels = _decode_xwd(self.xwd)
        return self._pixels

    def save(self, name):
        """NAME.png in the state folder, to look at; returns its path."""
        path = os.path.join(STATE, f'{name}.png')
        subprocess.run(['convert', 'xwd:-', path], input=self.xwd, check=True)
        return path


def _decode_xwd(data):
    header = [int.from_bytes(data[at:at + 4], 'big') for at in range(0, 100, 4)]
    header_size, pixmap_format, depth, width, height = header[0], header[2], header[3], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    colours, masks = header[19], header[14:17]
    # With more than one visual on the screen (Wine's windows bring theirs) xwd
    # packs three bytes a pixel into rows as long as those of four.
    step = bits_per_pixel // 8
    if (pixmap_format != 2 or depth != 24 or step not in (3, 4) or bytes_per_line < width * step or
            masks != [0xFF0000, 0xFF00, 0xFF]):
        raise Failure(f'xwd gave a picture of another form than 24-bit colour ({header[:17]})')
    start = header_size + 12 * colours
    rows = numpy.frombuffer(data, dtype=numpy.uint8, count=bytes_per_line * height, offset=start)
    pixels = rows.reshape(height, bytes_per_line)[:, :width * step].reshape(height, width, step)
    # Least significant byte first: blue, green, red.
    order = [2, 1, 0] if byte_order == 0 else [step - 3, step - 2, step - 1]
    return numpy.ascontiguousarray(pixels[:, :, order])


def figure_pixels(shot, rect, floor):
    """How many pixels inside rect have a figure colour."""
    left, top, width, height = rect
    inside = shot.pixels[top:top + height, left:left + width].astype(int)
    return int(numpy.all((inside >= floor - 3) & (inside <= 252), axis=-1).sum())


def check_screen(shot, rect, floor, minimum=1, maximum=None, outside=None, within=None, around=None,
                 ignore_inside=False):
    """Inside rect every pixel must be black (the saver's background) or a
    figure colour, and there must be figure pixels. The colour's channels
    bounce between the colour floor and 250, overshooting by at most one step
    of 3: a figure colour has every channel from floor - 3 to 252. The number
    of figure pixels inside must be at least minimum (and at most maximum);
    every pixel outside rect must be the outside colour, except those in the
    larger rectangle within, which must be the around colour; with
    ignore_inside, rect itself is not looked at. Returns (every check holds,
    what was found)."""
    pixels = shot.pixels.astype(int)
    height, width, _ = pixels.shape
    ys, xs = numpy.mgrid[0:height, 0:width]

    def mask(area):
        left, top, w, h = area
        return (xs >= left) & (xs < left + w) & (ys >= top) & (ys < top + h)

    inside = mask(rect)
    black = inside & numpy.all(pixels == 0, axis=-1)
    figure = inside & ~black & numpy.all((pixels >= floor - 3) & (pixels <= 252), axis=-1)
    foreign = inside & ~black & ~figure
    rest = ~inside
    wrong_around = wrong_outside = 0
    if around is not None:
        near = rest & mask(within)
        wrong_around = int((near & numpy.any(pixels != around, axis=-1)).sum())
        rest &= ~near
    if outside is not None:
        wrong_outside = int((rest & numpy.any(pixels != outside, axis=-1)).sum())
    counts = int(black.sum()), int(figure.sum()), int(foreign.sum())
    found = f'inside: {counts[0]} black, {counts[1]} figure, {counts[2]} other'
    if counts[2]:
        y, x = (int(value[0]) for value in numpy.nonzero(foreign))
        found += f' (first at {x},{y}: {",".join(str(channel) for channel in pixels[y, x])})'
    found += f'; around: {wrong_around} wrong; outside: {wrong_outside} wrong'
    inside_ok = ignore_inside or (counts[2] == 0 and counts[1] >= minimum and counts[0] > 0 and
                                  (maximum is None or counts[1] <= maximum))
    return inside_ok and wrong_around == 0 and wrong_outside == 0, found


def wait_for_frames(count, what, alive=()):
    """Waits until the screen has changed count times from now: the saver has
    drawn that many more ticks and run its message loop in between."""
    seen = [Screenshot().digest]

    def changed():
        digest = Screenshot().digest
        if digest != seen[-1]:
            seen.append(digest)
        return len(seen) > count
    wait_until(changed, what, deadline=30, alive=alive)


def wait_for_still_figure(rect, floor, alive=(), still_ms=500):
    """Waits until a figure shows inside rect and the picture stops changing
    for still_ms: the cycle has ended and the saver holds the figure through
    its completion delay. Returns the still picture."""
    last = [Screenshot(), now_ms()]

    def still():
        shot = Screenshot()
        if shot.digest != last[0].digest:
            last[:] = [shot, now_ms()]
            return None
        if now_ms() - last[1] < still_ms or not figure_pixels(shot, rect, floor):
            return None
        return shot
    return wait_until(still, 'the figure never stood still', deadline=40, alive=alive)
