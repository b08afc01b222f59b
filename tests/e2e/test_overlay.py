"""Region and window capture on the running kestrava.exe, driven with real X input (xdotool).

Needs a display with a window manager and a running Wine server (DISPLAY, WINEPREFIX in the
environment; scripts/with-test-env.sh provides them), and the build directory (KV_BUILD_DIR, default ./build) with kestrava.exe,
kvprobe.exe and kvpattern.exe. Captures are started as a user starts them: a global hotkey pressed
while another program (kvpattern) has the keyboard, or the capture button of the frame. Nothing is
clicked or pressed on the overlay before the keys it is tested with. What a capture produced is read
from the screen: the viewer shows the current image at 100 percent.
"""
import os
import shutil
import subprocess
import tempfile
import time

import kvtest
import unittest
from appsteps import KEY_INDEX, seed_hotkeys
from kvfixtures import probe

BUILD = os.path.abspath(os.environ.get("KV_BUILD_DIR") or os.environ.get("KESTRAVA_BUILD_DIR", "build"))
WINE = os.environ.get("KV_WINE", shutil.which("wine") or "wine")
HOTKEY_WINDOW, HOTKEY_REGION = 1, 2
# The combinations the tests give the two overlay captures, and the tool button of each.
HOTKEY_KEYS = {HOTKEY_WINDOW: "ctrl+F6", HOTKEY_REGION: "ctrl+F7"}
CAPTURE_BUTTONS = {HOTKEY_WINDOW: "CCaptureWindowButton", HOTKEY_REGION: "CCaptureRegionButton"}


def exe(name):
    return os.path.join(BUILD, name)


def window_info(cls):
    """(left, top, right, bottom, visible, iconic) of a top-level window, or None."""
    out = probe("window", cls)
    if not out.strip():
        return None
    fields = [int(v) for v in out.split()]
    return tuple(fields[1:7])


def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True, timeout=30)


def wait_for(condition, timeout=10.0, step=0.1):
    end = time.time() + timeout
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


class Screen:
    """The whole X screen as RGB bytes."""

    def __init__(self):
        size = subprocess.run(["xdpyinfo"], capture_output=True, text=True, check=True).stdout
        dims = next(line for line in size.splitlines() if "dimensions:" in line).split()[1]
        self.width, self.height = (int(v) for v in dims.split("x"))
        self.data = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], capture_output=True,
                                   check=True, timeout=60).stdout

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, left, top, right, bottom):
        return [self.data[(y * self.width + left) * 3:(y * self.width + right) * 3] for y in range(top, bottom)]

    def save_png(self, path):
        subprocess.run(["convert", "-size", f"{self.width}x{self.height}", "-depth", "8", "rgb:-", path],
                       input=self.data, check=True)

    def find(self, rows, area):
        """Top-left corner of the rows of pixels inside area (left, top, right, bottom), or None."""
        left, top, right, bottom = area
        height = len(rows)
        for y in range(top, bottom - height + 1):
            line = self.data[(y * self.width + left) * 3:(y * self.width + right) * 3]
            start = 0
            while True:
                at = line.find(rows[0], start)
                if at < 0:
                    break
                if at % 3 == 0:
                    x = left + at // 3
                    if all(self.crop(x, y + i, x + len(rows[0]) // 3, y + i + 1)[0] == rows[i] for i in range(height)):
                        return x, y
                start = at + 1
        return None


def dimmed(rgb):
    return tuple(c * 200 // 255 for c in rgb)


def near(a, b):
    """Equal within the rounding of the darkening."""
    return all(abs(x - y) <= 1 for x, y in zip(a, b))


def pattern(x, y):
    return ((x * 7) & 0xFF, (y * 3) & 0xFF, 200 if ((x // 64 + y // 64) & 1) else 40)


class OverlayEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.workdir = tempfile.mkdtemp(prefix="kv-overlay-")
        subprocess.run(["xset", "r", "off"], check=False)
        seed_hotkeys(cls.workdir, [(0, 0, 0, 0, 0, 0, -1), (1, 1, 1, 0, 0, 0, KEY_INDEX["F6"]),
                                   (2, 1, 1, 0, 0, 0, KEY_INDEX["F7"])])
        cls.app = subprocess.Popen([WINE, exe("kestrava.exe")], cwd=cls.workdir, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        if not wait_for(lambda: window_info("CKVFrameWnd"), 20):
            raise RuntimeError("kestrava.exe did not open its window")

    @classmethod
    def tearDownClass(cls):
        probe("post", "CKVFrameWnd", "0x10", "0", "0")  # WM_CLOSE
        try:
            cls.app.wait(15)
        except subprocess.TimeoutExpired:
            cls.app.kill()
        shutil.rmtree(cls.workdir, ignore_errors=True)

    def setUp(self):
        self.pattern = subprocess.Popen([WINE, exe("kvpattern.exe")], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.assertTrue(wait_for(lambda: window_info("KvPattern"), 20))
        time.sleep(0.5)
        self.screen = Screen()

    def tearDown(self):
        subprocess.run(["xdotool", "mouseup", "1"], check=False)
        subprocess.run(["xdotool", "keyup", "Escape"], check=False)
        self.pattern.kill()
        self.pattern.wait(10)
        if window_info("CTemparyScreenWnd") and window_info("CTemparyScreenWnd")[4]:
            xdotool("key", "Escape")
        wait_for(lambda: not self.overlay_open(), 5)
        wait_for(lambda: window_info("KvPattern") is None, 5)

    # --- helpers ---------------------------------------------------------------------------------------

    def overlay_open(self):
        info = window_info("CTemparyScreenWnd")
        return bool(info and info[4])

    def frame_restored(self):
        info = window_info("CKVFrameWnd")
        return bool(info and info[4] and not info[5])

    def open_overlay(self, hotkey_id, via="hotkey"):
        """Opens the overlay with the capture's hotkey, pressed while the pattern program has the
        keyboard, or with its button on the frame. Returns the frame's rectangle before."""
        frame = window_info("CKVFrameWnd")
        if via == "hotkey":
            kvtest.activate(kvtest.find_win_window(cls="KvPattern").xid)
            xdotool("mousemove", 5, 5)
            xdotool("key", HOTKEY_KEYS[hotkey_id])
        else:
            kvtest.activate(kvtest.find_win_window(cls="CKVFrameWnd").xid)
            frame = window_info("CKVFrameWnd")
            button = self.frame_child(CAPTURE_BUTTONS[hotkey_id])
            xdotool("mousemove", (button[0] + button[2]) // 2 + 3, (button[1] + button[3]) // 2)
            xdotool("mousemove", (button[0] + button[2]) // 2, (button[1] + button[3]) // 2)
            xdotool("click", 1)
        self.assertTrue(wait_for(self.overlay_open, 15), "the overlay did not open")
        info = window_info("CTemparyScreenWnd")
        self.assertEqual((0, 0, self.screen.width, self.screen.height), info[:4])
        self.assertTrue(window_info("CKVFrameWnd")[5], "the frame should stay minimised")
        time.sleep(0.3)
        return frame[:4]

    def wait_closed_and_restored(self, frame=None):
        """The overlay closes and the frame comes back (where it was, given its rectangle before)."""
        self.assertTrue(wait_for(lambda: not self.overlay_open(), 10), "the overlay did not close")
        self.assertTrue(wait_for(self.frame_restored, 10), "the frame was not restored")
        if frame is not None:
            self.assertEqual(frame, window_info("CKVFrameWnd")[:4], "the frame comes back where it was")
        time.sleep(0.5)

    def frame_child(self, cls):
        out = probe("children", "CKVFrameWnd")
        for line in out.splitlines():
            parts = line.split()
            if len(parts) >= 6 and parts[1] == cls:
                return tuple(int(v) for v in parts[2:6])
        self.fail(f"no {cls}")

    def viewer_area(self):
        return self.frame_child("CImageViewerWnd")

    def pointer(self):
        out = subprocess.run(["xdotool", "getmouselocation"], capture_output=True, text=True).stdout.split()
        return int(out[0].split(":")[1]), int(out[1].split(":")[1])

    def assert_current_image(self, rows, origin):
        """The viewer shows exactly `rows` (one bytes object per row), cut at `origin` of the screen."""
        shown = Screen()
        area = self.viewer_area()
        at = shown.find(rows, area)
        self.assertIsNotNone(at, "the viewer does not show the expected image")
        x, y = at
        width, height = len(rows[0]) // 3, len(rows)
        # Exactly that size: the pixels just right of and below it are not the capture's continuation.
        if x + width < area[2]:
            self.assertNotEqual(self.screen.pixel(origin[0] + width, origin[1]), shown.pixel(x + width, y))
        if y + height < area[3]:
            self.assertNotEqual(self.screen.pixel(origin[0], origin[1] + height), shown.pixel(x, y + height))

    def assert_same_picture(self, before, area):
        """The viewer still shows what it showed before: nothing was captured."""
        after = Screen()
        rows = after.crop(*area)
        if before != rows:
            after.save_png(os.path.join(BUILD, "e2e-unexpected-viewer.png"))
            y = next(i for i in range(len(rows)) if rows[i] != before[i])
            x = next(i for i in range(0, len(rows[y]), 3) if rows[y][i:i + 3] != before[y][i:i + 3]) // 3
            self.fail(f"the viewer changed at ({area[0] + x}, {area[1] + y}): {tuple(before[y][x * 3:x * 3 + 3])} "
                      f"became {tuple(rows[y][x * 3:x * 3 + 3])} (see e2e-unexpected-viewer.png)")

    def drag(self, start, end, steps=6):
        xdotool("mousemove", *start)
        time.sleep(0.1)
        xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            xdotool("mousemove", start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
            time.sleep(0.03)
        time.sleep(0.1)

    # --- tests -----------------------------------------------------------------------------------------

    def test_region_drag_in_both_directions_captures_exactly_the_dragged_pixels(self):
        left, top, right, bottom = 700, 420, 940, 570
        self.assertEqual(pattern(left, top), self.screen.pixel(left, top))
        expected = self.screen.crop(left, top, right, bottom)
        for start, end in (((left, top), (right, bottom)), ((right, bottom), (left, top))):
            with self.subTest(start=start):
                frame = self.open_overlay(HOTKEY_REGION, "hotkey" if start == (left, top) else "button")
                self.drag(start, end)
                shot = Screen()
                xdotool("mouseup", 1)
                if start == (left, top):
                    shot.save_png(os.path.join(BUILD, "overlay-region.png"))
                # The overlay showed the selection undimmed and the rest darkened.
                self.assertEqual(self.screen.pixel(left + 10, bottom - 10), shot.pixel(left + 10, bottom - 10))
                self.assertTrue(near(dimmed(self.screen.pixel(300, 200)), shot.pixel(300, 200)))
                self.wait_closed_and_restored(frame)
                self.assert_current_image(expected, (left, top))

    def capture_something(self):
        """A first region capture, which leaves the frame restored on top with an image to keep."""
        self.open_overlay(HOTKEY_REGION)
        self.drag((300, 300), (420, 380))
        xdotool("mouseup", 1)
        self.wait_closed_and_restored()
        return Screen().crop(*self.viewer_area())

    def test_click_without_drag_keeps_the_previous_image(self):
        before = self.capture_something()
        area = self.viewer_area()
        self.open_overlay(HOTKEY_REGION)
        xdotool("mousemove", 800, 500)
        xdotool("click", 1)
        self.wait_closed_and_restored()
        self.assert_same_picture(before, area)

    def test_escape_during_a_drag_cancels_and_a_second_escape_closes(self):
        before = self.capture_something()
        area = self.viewer_area()
        self.open_overlay(HOTKEY_REGION)
        self.drag((600, 400), (900, 650))
        xdotool("keydown", "Escape")
        time.sleep(0.2)
        xdotool("keyup", "Escape")
        time.sleep(0.2)
        self.assertTrue(self.overlay_open(), "Escape during a drag must keep the overlay open")
        shot = Screen()
        self.assertTrue(near(dimmed(self.screen.pixel(700, 450)), shot.pixel(700, 450)),
                        "the cancelled selection is dimmed again")
        xdotool("mouseup", 1)
        time.sleep(0.5)
        self.assertTrue(self.overlay_open(), "the release after Escape is swallowed")
        self.assertTrue(window_info("CKVFrameWnd")[5])
        xdotool("key", "Escape")
        self.wait_closed_and_restored()
        self.assert_same_picture(before, area)

    def test_keys_work_as_soon_as_the_overlay_opens(self):
        """In both modes, by hotkey and by button: an arrow key moves the pointer and Escape closes the
        overlay, with nothing pressed on the overlay before."""
        before = self.capture_something()
        area = self.viewer_area()
        for mode in (HOTKEY_REGION, HOTKEY_WINDOW):
            for via in ("hotkey", "button"):
                with self.subTest(mode=mode, via=via):
                    frame = self.open_overlay(mode, via)
                    start = self.pointer()
                    xdotool("key", "Right")
                    self.assertTrue(wait_for(lambda: self.pointer() == (start[0] + 1, start[1]), 2),
                                    f"Right moved the pointer from {start} to {self.pointer()}")
                    xdotool("key", "Escape")
                    self.wait_closed_and_restored(frame)
        self.assert_same_picture(before, area)

    def test_arrow_keys_move_the_pointer_one_pixel(self):
        self.capture_something()
        self.open_overlay(HOTKEY_REGION)
        xdotool("mousemove", 500, 400)
        time.sleep(0.2)
        for key, expected in (("Right", (501, 400)), ("Down", (501, 401)), ("Left", (500, 401)), ("Up", (500, 400)),
                              ("shift+Right", (501, 400))):
            xdotool("key", key)
            time.sleep(0.15)
            self.assertEqual(expected, self.pointer(), key)
        # They steer a drag too: the selection grows with the keys.
        xdotool("mousedown", 1)
        time.sleep(0.2)
        for _ in range(3):
            xdotool("key", "Down")
            time.sleep(0.1)
        self.assertEqual((501, 403), self.pointer())
        xdotool("mouseup", 1)  # a selection of no width: nothing is captured
        self.wait_closed_and_restored()

    def shown_tip(self):
        """The rectangle of the help tip while it is on the screen, or None."""
        tips = [w.rect for w in kvtest.win_windows() if w.cls == "tooltips_class32" and w.visible]
        return tips[0] if tips else None

    def rest_until_the_tip_shows(self, at):
        xdotool("mousemove", *at)
        tip = wait_for(self.shown_tip, 3)
        self.assertTrue(tip, f"the help tip came up with the pointer resting at {at}")
        self.assertFalse(tip[0] <= at[0] < tip[2] and tip[1] <= at[1] < tip[3], f"the tip {tip} covers the pointer at {at}")
        return tip

    def test_a_drag_from_where_the_help_tip_stands_captures_the_dragged_rectangle(self):
        """Near every edge and corner the tip stays beside the resting pointer, and a drag that starts
        on it captures exactly what was dragged."""
        w, h = self.screen.width, self.screen.height
        for name, rest in (("right", (w - 120, 400)), ("left", (20, 600)), ("top", (900, 6)), ("bottom", (900, h - 6)),
                           ("top-left", (6, 6)), ("top-right", (w - 6, 6)), ("bottom-left", (6, h - 6)),
                           ("bottom-right", (w - 6, h - 6))):
            with self.subTest(edge=name):
                self.open_overlay(HOTKEY_REGION)
                tip = self.rest_until_the_tip_shows(rest)
                Screen().save_png(os.path.join(BUILD, f"overlay-tip-{name}.png"))
                start = ((tip[0] + tip[2]) // 2, (tip[1] + tip[3]) // 2)
                end = (start[0] + (300 if start[0] < w // 2 else -300), start[1] + (225 if start[1] < h // 2 else -225))
                self.drag(start, end)
                xdotool("mouseup", 1)
                self.wait_closed_and_restored()
                left, top = min(start[0], end[0]), min(start[1], end[1])
                self.assert_current_image(self.screen.crop(left, top, left + 300, top + 225), (left, top))

    def assert_exactly_this_image(self, rows, what):
        """The viewer shows exactly `rows` and nothing of the capture around them: on every side the viewer's
        plain background."""
        shown = Screen()
        area = self.viewer_area()
        at = shown.find(rows, area)
        if at is None:
            shown.save_png(os.path.join(BUILD, "e2e-unexpected-viewer.png"))
        self.assertIsNotNone(at, f"{what}: the viewer does not show the expected image (e2e-unexpected-viewer.png)")
        x, y = at
        width, height = len(rows[0]) // 3, len(rows)
        plain = shown.pixel(area[0], area[1])
        if plain != shown.pixel(area[2] - 1, area[3] - 1):
            shown.save_png(os.path.join(BUILD, "e2e-unexpected-viewer.png"))
        self.assertEqual(plain, shown.pixel(area[2] - 1, area[3] - 1),
                         f"{what}: the viewer {area} shows the image {width} x {height} at {at} on its background")
        for side, (px, py) in (("left", (x - 1, y)), ("right", (x + width, y)), ("top", (x, y - 1)),
                               ("bottom", (x, y + height)), ("bottom-right", (x + width - 1, y + height))):
            self.assertEqual(plain, shown.pixel(px, py), f"{what}: more was captured on the {side}")

    def test_window_mode_captures_what_is_under_the_pointer_and_nothing_over_the_bare_desktop(self):
        """Hovering a control, then moving onto the bare desktop (the pattern window leaves the last row
        free) takes the highlight away; a click there captures nothing and leaves the overlay open."""
        before = self.capture_something()
        area = self.viewer_area()
        out = probe("children", "KvPattern")
        button = next(line.split() for line in out.splitlines() if line.split()[1] == "Button")
        left, top, right, bottom = (int(v) for v in button[2:6])
        self.open_overlay(HOTKEY_WINDOW)
        xdotool("mousemove", left + 20, top + 10)
        time.sleep(0.2)
        xdotool("mousemove", left + 21, top + 11)
        self.assertTrue(wait_for(lambda: Screen().pixel(left, top) == (0, 0, 0), 3), "the control is highlighted")
        desktop = (left + 30, self.screen.height - 1)
        xdotool("mousemove", *desktop)
        self.assertTrue(wait_for(lambda: near(dimmed(self.screen.pixel(left, top)), Screen().pixel(left, top)), 3),
                        "no highlight over the bare desktop")
        shot = Screen()
        self.assertTrue(near(dimmed(self.screen.pixel(left + 30, top + 30)), shot.pixel(left + 30, top + 30)))
        xdotool("click", 1)
        time.sleep(0.5)
        self.assertTrue(self.overlay_open(), "a click over nothing pickable leaves the overlay open")
        self.assertTrue(window_info("CKVFrameWnd")[5], "the frame stays minimised")
        xdotool("key", "Escape")
        self.wait_closed_and_restored()
        self.assert_same_picture(before, area)

    def test_window_mode_takes_a_framed_window_as_it_shows_and_only_its_part_on_the_monitor(self):
        """A captioned window of another program, reaching below the screen's bottom edge: the capture is
        what Wine shows of it (the window manager draws the frame around that) as far as it is on the
        screen, with nothing from behind it and no black band for the part below the edge."""
        framed = subprocess.Popen([WINE, exe("kvpattern.exe"), "framed", "500", "700", "600", "500"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (framed.kill(), framed.wait(10)))
        window = kvtest.find_win_window(cls="KvFramed", timeout=20)
        # The window manager keeps a new window on the screen; the user drags it half below the edge by
        # its title bar.
        kvtest.drag(800, window.rect[1] + 14, 800, window.rect[1] + 14 + 250, steps=10, delay=0.05)
        window = wait_for(lambda: (lambda w: w.rect[3] > self.screen.height + 100 and w)(
            kvtest.find_win_window(cls="KvFramed")), 10)
        self.assertTrue(window, "the window dragged to reach below the screen")
        x, y, width, height = wait_for(lambda: (lambda g: g[2] > 0 and g)(kvtest.x_geometry(window.xid)), 10)
        self.assertLess(window.rect[0], x, "the window rectangle holds a frame Wine does not show")
        screen = Screen()
        screen.save_png(os.path.join(BUILD, "overlay-framed-window.png"))
        self.assertEqual(pattern(0, 0), screen.pixel(x, y), "the client's pattern from its corner")
        # The client shows the pattern from its own corner.
        shown = [b"".join(bytes(pattern(i, j)) for i in range(width)) for j in range(self.screen.height - y)]
        # By the button: the hotkey is pressed with the pattern window active, which would cover this one.
        self.open_overlay(HOTKEY_WINDOW, "button")
        xdotool("mousemove", x + 100, y + 80)
        time.sleep(0.2)
        xdotool("mousemove", x + 101, y + 81)
        time.sleep(0.3)
        xdotool("click", 1)
        self.wait_closed_and_restored()
        self.assert_exactly_this_image(shown, "the framed window")

    def test_window_mode_picks_a_control_of_another_window_and_captures_its_full_rectangle(self):
        out = probe("children", "KvPattern")
        button = next(line.split() for line in out.splitlines() if line.split()[1] == "Button")
        left, top, right, bottom = (int(v) for v in button[2:6])
        self.assertEqual((140, 50), (right - left, bottom - top))
        expected = self.screen.crop(left, top, right, bottom)
        self.open_overlay(HOTKEY_WINDOW)
        xdotool("mousemove", left + 20, top + 10)
        time.sleep(0.2)
        xdotool("mousemove", left + 21, top + 11)
        time.sleep(0.3)
        shot = Screen()
        shot.save_png(os.path.join(BUILD, "overlay-window.png"))
        self.assertEqual((0, 0, 0), shot.pixel(left, top), "the picked control is framed")
        self.assertEqual(self.screen.pixel(left + 30, top + 30), shot.pixel(left + 30, top + 30))
        xdotool("mousedown", 1)  # a press does nothing in this mode
        time.sleep(0.2)
        self.assertTrue(self.overlay_open())
        xdotool("mouseup", 1)
        self.wait_closed_and_restored()
        self.assert_current_image(expected, (left, top))

        # The help tip, up beside the pointer resting left of the control, covers part of it: a click
        # there picks the control all the same.
        self.open_overlay(HOTKEY_WINDOW)
        tip = self.rest_until_the_tip_shows((left - 5, top + 20))
        over = (min(tip[2], right) - 10, min(tip[3], bottom) - 10)
        self.assertTrue(tip[0] <= over[0] and tip[1] <= over[1], f"the tip {tip} lies over the control")
        xdotool("mousemove", *over)
        time.sleep(0.2)
        xdotool("click", 1)
        self.wait_closed_and_restored()
        self.assert_current_image(expected, (left, top))


if __name__ == "__main__":
    unittest.main()
