"""End-to-end cases of Lumetra.scr as a user meets it: under Wine, on a
virtual X display, with real key presses, clicks and mouse moves.

  test_end_to_end.py setup | cleanup | CASE

ctest runs "setup" first (a free display, a throw-away 32-bit Wine prefix),
then the cases one at a time, then "cleanup" (wineserver and Xvfb ended).
A case that Wine itself fails to run (Wine's own SIGSEGV) runs again, once,
and says so; a fault of the saver still fails. The screenshots stay in the
state folder as NAME.png."""
import os
import sys

import wine_desktop as desktop
from wine_desktop import Failure

FULL_SCREEN = (0, 0, desktop.SCREEN_WIDTH, desktop.SCREEN_HEIGHT)
# The colour floor of the default settings.
FLOOR = 10

# The input names of the cases and the xdotool commands that give them.
INPUTS = {
    'key': ('key', 'space'),
    'click': ('click', '1'),
    'move': ('mousemove_relative', '--', '20', '0'),
}

# Moves of the pointer from where it stood when the full-screen saver
# started, in one step each: (dx, dy, whether the saver ends). Up to 4 pixels
# in either direction is jitter; 5 and more is a user.
POINTER_MOVES = [
    (0, 0, False),
    (1, 0, False), (2, 0, False), (3, 0, False), (4, 0, False), (5, 0, True), (6, 0, True),
    (0, -1, False), (0, -2, False), (0, -3, False), (0, -4, False), (0, -5, True), (0, -6, True),
    (-1, 1, False), (-2, 2, False), (-3, 3, False), (-4, 4, False), (-5, 5, True), (-6, 6, True),
]

# Command lines that must end at once with a non-zero status and no window.
# "/p 1234567" names a number that is no window; DESKTOP (the desktop window)
# is a window but no preview area.
BAD_COMMAND_LINES = [['/p'], ['/p', 'abc'], ['/p', '0'], ['/p', '4294967296'], ['/p', '1234567'],
                     ['/p', 'DESKTOP'], ['/l:'], ['/x'], ['/?'], ['/'], ['1234']]


class Run:
    """The processes one case starts; whatever still runs at its end is ended."""

    def __init__(self):
        self.processes = []

    def start_saver(self, *arguments):
        saver = desktop.WineProcess('the saver', [desktop.SCR, *arguments])
        self.processes.append(saver)
        return saver

    def start_preview_parent(self, *flags):
        """The stand-in for the display settings (with --in-process: and the
        saver inside it); returns it with its area's handle and the geometry
        of the area and the parent."""
        output = os.path.join(desktop.STATE, 'parent.out')
        for name in ('trigger', 'trigger.ping', 'parent.out'):
            if os.path.exists(os.path.join(desktop.STATE, name)):
                os.remove(os.path.join(desktop.STATE, name))
        parent = PreviewParent(output, flags)
        self.processes.append(parent)
        return parent

    def end(self):
        for process in self.processes:
            process.kill()


class PreviewParent(desktop.WineProcess):
    def __init__(self, output, flags):
        super().__init__('the test parent', [desktop.PREVIEW_PARENT, 'trigger', *flags], output=output,
                         cwd=desktop.STATE)
        line = desktop.wait_until(self.first_line, 'the test parent window did not start', alive=[self])
        values = [int(value) for value in line.split()]
        self.handle = values[0]
        self.area = tuple(values[1:5])
        self.parent = tuple(values[5:9])
        self.pongs = 0

    def first_line(self):
        lines = self.lines()
        return lines[0] if lines and lines[0].endswith('\n') else None

    def ping(self):
        """A round trip through the windows in the preview area: (windows, answered)."""
        self.pongs += 1
        with open(os.path.join(desktop.STATE, 'trigger.ping'), 'w', encoding='ascii'):
            pass

        def pong():
            answers = [line for line in self.lines() if line.startswith('pong ') and line.endswith('\n')]
            return answers[self.pongs - 1] if len(answers) >= self.pongs else None
        line = desktop.wait_until(pong, 'the test parent did not answer', alive=[self])
        return tuple(int(value) for value in line.split()[1:])

    def wait_for_preview_window(self):
        desktop.wait_until(lambda: self.ping() == (1, 1), 'no preview window inside the area', alive=[self])

    def trigger(self):
        with open(os.path.join(desktop.STATE, 'trigger'), 'w', encoding='ascii'):
            pass

    def destroy(self):
        self.trigger()
        self.wait_for_line('destroyed', 'the test parent did not destroy its window', deadline=5)


def log(text):
    print(text, flush=True)


def expect_ends(process, what):
    log(f'{what}: ended after {process.wait_for_exit(what)} ms')


def start_full_screen(run, drawing=True):
    """The full-screen saver, with the pointer at the centre, once its window
    is there and (with drawing) once it draws."""
    desktop.centre_pointer()
    saver = run.start_saver('/s')
    desktop.wait_until(lambda: desktop.windows_named('^Lumetra$'), 'no saver window', alive=[saver])
    if drawing:
        desktop.wait_for_frames(2, 'the saver does not draw', alive=[saver])
    return saver


def handled_input(saver, what):
    """Waits for evidence that the full-screen saver has handled the input the
    server has: three more ticks drawn, a pass of its message loop between
    each. Fails if it ended meanwhile."""
    desktop.wait_for_frames(3, f'{what}: the saver stopped drawing', alive=[saver])
    saver.check_running(what)
    log(f'{what}: the saver still runs')


def wait_for_picture(name, rect, minimum, alive, **checks):
    """Waits until the screen shows at least minimum figure pixels inside
    rect, keeps that screenshot as NAME.png and checks it: (every check
    holds, the screenshot's path). The last screenshot when none shows as
    many."""
    shots = []

    def drawn():
        shots[:] = [desktop.Screenshot()]
        return desktop.figure_pixels(shots[0], rect, FLOOR) >= minimum
    try:
        desktop.wait_until(drawn, f'{name}: fewer than {minimum} figure pixels', deadline=30, alive=alive)
        drawn_in_time = True
    except Failure as failure:
        log(str(failure))
        drawn_in_time = False
    path = shots[0].save(name)
    ok, found = desktop.check_screen(shots[0], rect, FLOOR, minimum=minimum, **checks)
    log(f'{name}: {found}')
    return drawn_in_time and ok, path


# ---- the cases ---------------------------------------------------------------

def full_screen_figure(run):
    desktop.reset_settings()
    saver = start_full_screen(run)
    ok, path = wait_for_picture('full-screen', FULL_SCREEN, 500, [saver])
    if not ok:
        raise Failure(f'the full-screen picture is not black with a figure in the colour band (see {path})')
    desktop.xdotool('key', 'space')
    expect_ends(saver, 'key after the screenshot')


def closes(run, name):
    desktop.reset_settings()
    saver = start_full_screen(run)
    desktop.xdotool(*INPUTS[name])
    expect_ends(saver, name)


def ignores_jitter(run):
    desktop.reset_settings()
    saver = start_full_screen(run)
    for dx, dy in ((1, 0), (0, 1), (-1, -1)):
        x, y = desktop.pointer()
        desktop.xdotool('mousemove_relative', '--', dx, dy)
        desktop.wait_until(lambda: desktop.pointer() == (x + dx, y + dy), 'the pointer did not move')
        handled_input(saver, f'a move of {dx},{dy}')
    desktop.xdotool('key', 'space')
    expect_ends(saver, 'key after the jitter')


def pointer_moves(run):
    centre = (desktop.SCREEN_WIDTH // 2, desktop.SCREEN_HEIGHT // 2)
    desktop.reset_settings()
    for dx, dy, ends in POINTER_MOVES:
        what = f'a move of {dx},{dy} from where the pointer stood'
        saver = start_full_screen(run)
        desktop.move_pointer(centre[0] + dx, centre[1] + dy)
        if ends:
            expect_ends(saver, what)
            continue
        handled_input(saver, what)
        desktop.xdotool('key', 'space')
        expect_ends(saver, f'key after {what}')


# Another program's window comes to the front: the saver has lost activation.
def closes_on_deactivation(run):
    desktop.reset_settings()
    saver = start_full_screen(run)
    parent = run.start_preview_parent()
    expect_ends(saver, 'another window activated')
    parent.trigger()


def closes_during_delay(run, name, delay=30):
    desktop.reset_settings()
    desktop.set_setting('EndDelay', delay)
    desktop.set_setting('ImagesPerSec', 1000)
    saver = start_full_screen(run, drawing=False)
    desktop.wait_for_still_figure(FULL_SCREEN, FLOOR, alive=[saver])
    desktop.xdotool(*INPUTS[name])
    expect_ends(saver, f'{name} during a {delay}-second completion delay')


def pixel_path(run):
    desktop.reset_settings()
    desktop.set_setting('RadiusFactor', 0)
    saver = start_full_screen(run)
    # One pixel per step: at most the 361 of a cycle, where an object would
    # have drawn thousands.
    ok, path = wait_for_picture('pixel-path', FULL_SCREEN, 100, [saver], maximum=361)
    if not ok:
        raise Failure(f'an object size of 0 did not draw the path as pixels (see {path})')
    desktop.xdotool('key', 'space')
    expect_ends(saver, 'key')


def give_input_to_preview(parent):
    """Input over the preview: a click and a key with the pointer over it, and a move."""
    left, top, width, height = parent.area
    desktop.move_pointer(left + width // 2, top + height // 2)
    desktop.xdotool('click', '1')
    desktop.xdotool('key', 'space')
    desktop.move_pointer(left + width // 2 + 40, top + height // 2 + 40)


def preview_outside_checks(parent):
    return dict(within=parent.parent, around=(128, 128, 128), outside=(0, 0, 0))


# "Lumetra.scr /p HANDLE" in its own process, as the display settings start it.
# Wine does not draw a child window of another process's window, so the
# screenshot only shows that nothing outside the preview area changed; the
# picture inside is checked by the in-process cases below.
def preview(run):
    desktop.reset_settings()
    parent = run.start_preview_parent()
    saver = run.start_saver('/p', str(parent.handle))
    parent.wait_for_preview_window()
    saver.check_running('the preview ended by itself')
    shot = desktop.Screenshot()
    path = shot.save('preview')
    ok, found = desktop.check_screen(shot, parent.area, FLOOR, ignore_inside=True, **preview_outside_checks(parent))
    log(f'preview: {found}')
    if not ok:
        raise Failure(f'the preview changed the screen outside its area (see {path})')
    give_input_to_preview(parent)
    if parent.ping() != (1, 1):
        raise Failure('input over the preview closed it')
    saver.check_running('input over the preview')
    log('input over the preview: the preview still runs')
    parent.destroy()
    expect_ends(saver, 'the parent destroyed')
    parent.check_running("the test parent's process ended too soon to tell")


# The parent's process ends and leaves its windows standing: by ExitProcess
# with its windows up, or killed. The preview ends with that process.
def preview_ends_with_its_parent_process(run):
    for how in ('exit', 'kill'):
        desktop.reset_settings()
        parent = run.start_preview_parent('--exit-with-windows-up')
        saver = run.start_saver('/p', str(parent.handle))
        parent.wait_for_preview_window()
        saver.check_running(f'{how}: the preview ended by itself')
        if how == 'exit':
            parent.trigger()
            parent.wait_for_line('exiting', 'exit: the test parent did not exit', deadline=5)
        else:
            parent.process.kill()
        parent.process.wait()
        expect_ends(saver, f"the parent's process ended ({how})")


def expect_in_process_preview_ends(parent, what):
    """The in-process preview's parent destroyed: its thread must end within the limit."""
    parent.destroy()
    line = parent.wait_for_line(('ended', 'still running'),
                                f"{what}: the test parent did not report the saver's end", deadline=40)
    if not line.startswith('ended '):
        raise Failure(f'{what}: the preview did not end')
    elapsed = int(line.split()[1])
    if elapsed > desktop.CLOSE_LIMIT_MS:
        raise Failure(f'{what}: the preview ended {elapsed} ms after its parent')
    log(f'{what}: the preview ended after {elapsed} ms')
    parent.wait_for_exit(what, limit_ms=10000)


# The same preview, run by the saver's library on a thread of the parent's
# process, where Wine draws it: a figure inside the area, nothing outside.
def preview_picture(run):
    desktop.reset_settings()
    parent = run.start_preview_parent('--in-process')
    ok, path = wait_for_picture('preview-in-process', parent.area, 50, [parent], **preview_outside_checks(parent))
    if not ok:
        raise Failure(f'the preview did not draw a figure inside its area only (see {path})')
    give_input_to_preview(parent)
    if parent.ping() != (1, 1) or any(line.startswith('ended') for line in parent.lines()):
        raise Failure('input closed the preview')
    log('input over the preview: the preview still runs')
    expect_in_process_preview_ends(parent, 'the parent destroyed')


# The parent goes away while the preview holds its figure through a long
# completion delay: the delay handles the messages that the parent's thread
# sends, so the preview ends at once and the parent is not kept waiting.
def preview_ends_during_delay(run):
    desktop.reset_settings()
    desktop.set_setting('EndDelay', 30)
    desktop.set_setting('ImagesPerSec', 1000)
    parent = run.start_preview_parent('--in-process')
    parent.wait_for_preview_window()
    shot = desktop.wait_for_still_figure(parent.area, FLOOR, alive=[parent])
    path = shot.save('preview-delay')
    ok, found = desktop.check_screen(shot, parent.area, FLOOR, minimum=50)
    log(f'preview-delay: {found}')
    if not ok:
        raise Failure(f'the preview shows no finished figure (see {path})')
    expect_in_process_preview_ends(parent, 'the parent destroyed during a 30-second completion delay')


def bad_command_lines(run):
    desktop.reset_settings()
    status, output = desktop.wine(desktop.PREVIEW_PARENT, '--desktop')
    desktop_handle = output.strip()
    if status != 0 or not desktop_handle:
        raise Failure("the desktop window's handle could not be read")
    for arguments in BAD_COMMAND_LINES:
        arguments = [desktop_handle if argument == 'DESKTOP' else argument for argument in arguments]
        shown = ' '.join(arguments)
        start = desktop.now_ms()
        status, _ = desktop.wine(desktop.SCR, *arguments, timeout=20)
        elapsed = desktop.now_ms() - start
        if status in (0, 124):
            raise Failure(f'"{shown}" ended with status {status}')
        if elapsed >= 5000:
            raise Failure(f'"{shown}" took {elapsed} ms')
        log(f'"{shown}": status {status} after {elapsed} ms')
    if desktop.windows_named('^Lumetra'):
        raise Failure('a saver window was left behind')
    if desktop.wine(desktop.SCR, '/a', timeout=20)[0] != 0:
        raise Failure('"/a" did not end with success')
    log('"/a": success')


# ctest's case names (tests/windows/CMakeLists.txt lists them) and what each runs.
CASES = {
    'full-screen-figure': (full_screen_figure,),
    'closes-on-key': (closes, 'key'),
    'closes-on-click': (closes, 'click'),
    'closes-on-move': (closes, 'move'),
    'ignores-jitter': (ignores_jitter,),
    'pointer-moves-0-to-6-pixels': (pointer_moves,),
    'closes-on-deactivation': (closes_on_deactivation,),
    'closes-on-key-during-delay': (closes_during_delay, 'key'),
    'closes-on-click-during-delay': (closes_during_delay, 'click'),
    'closes-on-move-during-delay': (closes_during_delay, 'move'),
    # A stored delay of 68 years: input ends the whole delay, not one second of it.
    'closes-on-key-during-endless-delay': (closes_during_delay, 'key', 2147483647),
    'pixel-path': (pixel_path,),
    'preview': (preview,),
    'preview-ends-during-delay': (preview_ends_during_delay,),
    'preview-ends-with-its-parent-process': (preview_ends_with_its_parent_process,),
    'preview-picture': (preview_picture,),
    'bad-command-lines': (bad_command_lines,),
}


def run_case(name):
    function, *arguments = CASES[name]
    for attempt in (1, 2):
        run = Run()
        try:
            function(run, *arguments)
            return
        except desktop.WineCrashed as crash:
            if attempt == 2:
                raise Failure(f'Wine itself ended by SIGSEGV again ({crash})') from None
            log(f'end-to-end: Wine itself ended by SIGSEGV ({crash}); running {name} again')
        finally:
            run.end()


def main(arguments):
    if len(arguments) != 1 or arguments[0] not in ('setup', 'cleanup', *CASES):
        print(f'usage: test_end_to_end.py setup | cleanup | {" | ".join(CASES)}', file=sys.stderr)
        return 2
    name = arguments[0]
    try:
        if name == 'setup':
            desktop.setup()
        elif name == 'cleanup':
            desktop.cleanup()
        else:
            desktop.check_display()
            run_case(name)
    except Failure as failure:
        print(f'FAILED: {failure}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
