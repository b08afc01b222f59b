"""Region and window capture on the running kestrava.exe, driven with real X input (xdotool).

Needs a display with a window manager and a running Wine server (DISPLAY, WINEPREFIX in the
environment; scripts/with-test-env.sh provides them), and the build directory (KV_BUILD_DIR, default ./build) with kestrava.exe,
kvprobe.exe and kvpattern.exe. Captures are started as a user starts them: a global hotkey pressed
while another program (kvpattern) has the keyboard, or the capture button of the frame. Nothing is
clicked or pressed on the overlay before the keys it is tested with. What a capture produced is read
from the screen: the viewer shows the current image at 100 percent.
"""
import os
import subprocess

import kvtest
from kvtest import CAPTURE_REGION, CAPTURE_WINDOW, KEY_INDEX, Image, kvpattern_pixel as pattern, poll, probe, \
    screenshot, seed_hotkeys, top_window, wait_until, xdotool

HOTKEY_WINDOW, HOTKEY_REGION = 1, 2
# The combinations the tests give the two overlay captures, and the tool button of each.
HOTKEY_KEYS = {HOTKEY_WINDOW: "ctrl+F6", HOTKEY_REGION: "ctrl+F7"}
CAPTURE_BUTTONS = {HOTKEY_WINDOW: CAPTURE_WINDOW, HOTKEY_REGION: CAPTURE_REGION}
OVERLAY_CLASS = "CTemparyScreenWnd"


def exe(name):
    return os.path.join(kvtest.BUILD_DIR, name)


def dimmed(rgb):
    return tuple(c * 200 // 255 for c in rgb)


def near(a, b):
    """Equal within the rounding of the darkening."""
    return all(abs(x - y) <= 1 for x, y in zip(a, b))


class OverlayEndToEnd(kvtest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.workdir = kvtest.fresh_dir(kvtest.TEST_NAME, "application")
        subprocess.run(["xset", "r", "off"], check=False)
        seed_hotkeys(cls.workdir, [(0, 0, 0, 0, 0, 0, -1), (1, 1, 1, 0, 0, 0, KEY_INDEX["F6"]),
                                   (2, 1, 1, 0, 0, 0, KEY_INDEX["F7"])])
        cls.app = kvtest.App(cls.workdir)
        try:
            cls.app.start()
            kvtest.wait_ready()
        except Exception:
            cls.app.kill()
            raise

    @classmethod
    def tearDownClass(cls):
        probe("post", kvtest.FRAME_CLASS, "0x10", "0", "0")  # WM_CLOSE
        try:
            cls.app.wait_exit(15)
        except kvtest.HarnessError:
            pass
        cls.app.kill()

    def setUp(self):
        super().setUp()
        self.pattern = subprocess.Popen(kvtest.wine_command(exe("kvpattern.exe")), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        wait_until(lambda: top_window("KvPattern"), 20, "the pattern window")
        # Painted all over: the corners and the middle of what the tests capture show the pattern.
        wait_until(lambda: (lambda shot: all(shot.pixel(x, y) == pattern(x, y)
                                             for x, y in ((0, 0), (300, 200), (700, 420), (800, 500), (1500, 900))))(screenshot()),
                   10, "the pattern on the screen")
        self.screen = screenshot()
        self.addCleanup(self._screenshot_on_failure)

    def tearDown(self):
        subprocess.run(["xdotool", "mouseup", "1"], check=False)
        subprocess.run(["xdotool", "keyup", "Escape"], check=False)
        self.pattern.kill()
        self.pattern.wait(10)
        if self.overlay_open():
            xdotool("key", "Escape")
        poll(lambda: not self.overlay_open(), 5)
        poll(lambda: top_window("KvPattern") is None, 5)

    # --- helpers ---------------------------------------------------------------------------------------

    def overlay_open(self):
        info = top_window(OVERLAY_CLASS)
        return bool(info and info.visible)

    def frame_restored(self):
        info = kvtest.frame()
        return bool(info and info.visible and not info.iconic)

    def open_overlay(self, hotkey_id, via="hotkey"):
        """Opens the overlay with the capture's hotkey, pressed while the pattern program has the
        keyboard, or with its button on the frame. Returns the frame's rectangle before."""
        frame = kvtest.frame()
        if via == "hotkey":
            kvtest.activate(kvtest.find_win_window(cls="KvPattern").xid)
            xdotool("mousemove", 5, 5)
            xdotool("key", HOTKEY_KEYS[hotkey_id])
        else:
            kvtest.activate(kvtest.find_win_window(cls=kvtest.FRAME_CLASS).xid)
            frame = kvtest.frame()
            button = kvtest.button(CAPTURE_BUTTONS[hotkey_id])
            xdotool("mousemove", (button[0] + button[2]) // 2 + 3, (button[1] + button[3]) // 2)
            xdotool("mousemove", (button[0] + button[2]) // 2, (button[1] + button[3]) // 2)
            xdotool("click", 1)
        wait_until(self.overlay_open, 15, "the overlay open")
        self.assertEqual((0, 0, self.screen.width, self.screen.height), top_window(OVERLAY_CLASS).rect)
        self.assertTrue(kvtest.frame().iconic, "the frame should stay minimised")
        # The overlay is up once it shows the screen darkened (looked at far from the pointer, where no
        # magnifier or tip stands), or in window mode the pattern window picked (its frame drawn in black
        # round its corner).
        def shown():
            shot = screenshot()
            return near(dimmed(self.screen.pixel(1500, 900)), shot.pixel(1500, 900)) or shot.pixel(0, 0) == (0, 0, 0)
        try:
            wait_until(shown, 5, "the overlay showing the darkened screen or a picked window")
        except kvtest.HarnessError:
            screenshot(os.path.join(self.work, "overlay-not-shown.png"))
            raise
        return frame.rect

    def wait_closed_and_restored(self, frame=None):
        """The overlay closes and the frame comes back (where it was, given its rectangle before)."""
        wait_until(lambda: not self.overlay_open(), 10, "the overlay closed")
        wait_until(self.frame_restored, 10, "the frame restored")
        if frame is not None:
            self.assertEqual(frame, kvtest.frame().rect, "the frame comes back where it was")

    def viewer_area(self):
        return kvtest.child("CImageViewerWnd").rect

    def pointer(self):
        return kvtest.pointer()

    def settled_viewer(self):
        """The screen once the viewer has stopped changing (two looks 0.2 s apart agree)."""
        area = self.viewer_area()
        previous = [None]

        def steady():
            shot = screenshot()
            part = shot.crop(area[0], area[1], area[2] - area[0], area[3] - area[1])
            if part == previous[0]:
                return shot
            previous[0] = part
            return None
        return wait_until(steady, 10, "the viewer's picture settled", interval=0.2)

    def viewer_picture(self):
        area = self.viewer_area()
        return self.settled_viewer().crop(area[0], area[1], area[2] - area[0], area[3] - area[1])

    def assert_current_image(self, expected, origin):
        """The viewer shows exactly the image `expected`, cut at `origin` of the screen."""
        area = self.viewer_area()
        at = poll(lambda: screenshot().find(expected, area), 10, interval=0.2)
        self.assertIsNotNone(at, "the viewer does not show the expected image")
        shown = screenshot()
        x, y = at
        width, height = expected.size
        # Exactly that size: the pixels just right of and below it are not the capture's continuation.
        if x + width < area[2]:
            self.assertNotEqual(self.screen.pixel(origin[0] + width, origin[1]), shown.pixel(x + width, y))
        if y + height < area[3]:
            self.assertNotEqual(self.screen.pixel(origin[0], origin[1] + height), shown.pixel(x, y + height))

    def assert_same_picture(self, before, area):
        """The viewer still shows what it showed before: nothing was captured."""
        after = self.settled_viewer()
        shown = after.crop(area[0], area[1], area[2] - area[0], area[3] - area[1])
        difference = shown.first_difference(before)
        if difference:
            after.save_png(os.path.join(self.work, "unexpected-viewer.png"))
            x, y, mine, theirs = difference
            self.fail(f"the viewer changed at ({area[0] + x}, {area[1] + y}): {theirs} became {mine} "
                      "(see unexpected-viewer.png)")

    def drag(self, start, end, steps=6):
        """Press at start and move to end in steps, the button kept down."""
        xdotool("mousemove", *start)
        xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            xdotool("mousemove", start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        wait_until(lambda: self.pointer() == tuple(end), 5, f"the pointer at {end}")

    def wait_pointer_moved_by_key(self, key_name="Right"):
        """Presses an arrow key and waits for the pointer to move by it: the overlay has dealt with what came
        before the key."""
        start = self.pointer()
        xdotool("key", key_name)
        step = {"Right": (1, 0), "Left": (-1, 0), "Down": (0, 1), "Up": (0, -1)}[key_name]
        wait_until(lambda: self.pointer() == (start[0] + step[0], start[1] + step[1]), 5,
                   f"{key_name} moving the pointer from {start}")

    # --- tests -----------------------------------------------------------------------------------------

    def test_region_drag_in_both_directions_captures_exactly_the_dragged_pixels(self):
        left, top, right, bottom = 700, 420, 940, 570
        self.assertEqual(pattern(left, top), self.screen.pixel(left, top))
        expected = self.screen.crop(left, top, right - left, bottom - top)
        for start, end in (((left, top), (right, bottom)), ((right, bottom), (left, top))):
            with self.subTest(start=start):
                frame = self.open_overlay(HOTKEY_REGION, "hotkey" if start == (left, top) else "button")
                self.drag(start, end)
                # The overlay shows the selection undimmed and the rest darkened.
                shot = wait_until(lambda: (lambda s: s.pixel(left + 10, bottom - 10) == self.screen.pixel(
                    left + 10, bottom - 10) and s)(screenshot()), 5, "the selection shown undimmed")
                xdotool("mouseup", 1)
                if start == (left, top):
                    shot.save_png(os.path.join(self.work, "overlay-region.png"))
                self.assertTrue(near(dimmed(self.screen.pixel(300, 200)), shot.pixel(300, 200)))
                self.wait_closed_and_restored(frame)
                self.assert_current_image(expected, (left, top))

    def capture_something(self):
        """A first region capture, which leaves the frame restored on top with an image to keep."""
        self.open_overlay(HOTKEY_REGION)
        self.drag((300, 300), (420, 380))
        xdotool("mouseup", 1)
        self.wait_closed_and_restored()
        return self.viewer_picture()

    def test_click_without_drag_leaves_the_overlay_open_and_keeps_the_previous_image(self):
        before = self.capture_something()
        area = self.viewer_area()
        self.open_overlay(HOTKEY_REGION)
        xdotool("mousemove", 800, 500)
        xdotool("click", 1)
        self.wait_pointer_moved_by_key()  # the click has been dealt with
        self.assertTrue(self.overlay_open(), "a click without a drag leaves the overlay open")
        self.assertTrue(kvtest.frame().iconic, "the frame stays minimised")
        # A drag after it captures as usual.
        expected = self.screen.crop(801, 500, 120, 90)
        self.drag((801, 500), (921, 590))
        xdotool("mouseup", 1)
        self.wait_closed_and_restored()
        self.assert_current_image(expected, (801, 500))
        # And a click followed by Escape captures nothing.
        before = self.viewer_picture()
        self.open_overlay(HOTKEY_REGION)
        xdotool("mousemove", 700, 400)
        xdotool("click", 1)
        xdotool("key", "Escape")
        self.wait_closed_and_restored()
        self.assert_same_picture(before, area)

    def test_escape_during_a_drag_cancels_and_a_second_escape_closes(self):
        before = self.capture_something()
        area = self.viewer_area()
        self.open_overlay(HOTKEY_REGION)
        self.drag((600, 400), (900, 650))
        wait_until(lambda: screenshot().pixel(700, 450) == self.screen.pixel(700, 450), 5, "the selection undimmed")
        xdotool("keydown", "Escape")
        xdotool("keyup", "Escape")
        wait_until(lambda: near(dimmed(self.screen.pixel(700, 450)), screenshot().pixel(700, 450)), 5,
                   "the cancelled selection dimmed again")
        self.assertTrue(self.overlay_open(), "Escape during a drag must keep the overlay open")
        xdotool("mouseup", 1)
        self.wait_pointer_moved_by_key()  # the release has been dealt with
        self.assertTrue(self.overlay_open(), "the release after Escape is swallowed")
        self.assertTrue(kvtest.frame().iconic)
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
                    wait_until(lambda: self.pointer() == (start[0] + 1, start[1]), 2, f"Right moving the pointer from {start}")
                    xdotool("key", "Escape")
                    self.wait_closed_and_restored(frame)
        self.assert_same_picture(before, area)

    def test_arrow_keys_move_the_pointer_one_pixel(self):
        self.capture_something()
        self.open_overlay(HOTKEY_REGION)
        xdotool("mousemove", 500, 400)
        wait_until(lambda: self.pointer() == (500, 400), 5, "the pointer at (500, 400)")
        for key, expected in (("Right", (501, 400)), ("Down", (501, 401)), ("Left", (500, 401)), ("Up", (500, 400)),
                              ("shift+Right", (510, 400)), ("shift+Down", (510, 410)), ("shift+Left", (500, 410)),
                              ("shift+Up", (500, 400)), ("Right", (501, 400))):
            xdotool("key", key)
            # Each key moves it by one pixel: the next key waits for that, so a second pixel would show.
            wait_until(lambda: self.pointer() == expected, 2, f"{key} moving the pointer to {expected}")
        # They steer a drag too: the selection grows with the keys.
        xdotool("mousedown", 1)
        for row in (401, 402, 403):
            xdotool("key", "Down")
            wait_until(lambda: self.pointer() == (501, row), 2, f"Down moving the pointer to (501, {row})")
        xdotool("mouseup", 1)  # a selection of no width: nothing is captured, the overlay stays open
        self.wait_pointer_moved_by_key()
        self.assertTrue(self.overlay_open(), "a selection of no width leaves the overlay open")
        xdotool("key", "Escape")
        self.wait_closed_and_restored()

    def shown_tip(self):
        """The rectangle of the help tip while it is on the screen, or None."""
        tips = [w.rect for w in kvtest.visible_windows("tooltips_class32")]
        return tips[0] if tips else None

    def rest_until_the_tip_shows(self, at):
        xdotool("mousemove", *at)
        tip = wait_until(self.shown_tip, 3, f"the help tip up with the pointer resting at {at}")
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
                screenshot(os.path.join(self.work, f"overlay-tip-{name}.png"))
                start = ((tip[0] + tip[2]) // 2, (tip[1] + tip[3]) // 2)
                end = (start[0] + (300 if start[0] < w // 2 else -300), start[1] + (225 if start[1] < h // 2 else -225))
                self.drag(start, end)
                xdotool("mouseup", 1)
                self.wait_closed_and_restored()
                left, top = min(start[0], end[0]), min(start[1], end[1])
                self.assert_current_image(self.screen.crop(left, top, 300, 225), (left, top))

    def assert_exactly_this_image(self, expected, what):
        """The viewer shows exactly the image `expected` and nothing of the capture around it: on every side
        the viewer's plain background."""
        area = self.viewer_area()
        at = poll(lambda: screenshot().find(expected, area), 10, interval=0.2)
        shown = screenshot()
        if at is None:
            shown.save_png(os.path.join(self.work, "unexpected-viewer.png"))
        self.assertIsNotNone(at, f"{what}: the viewer does not show the expected image (unexpected-viewer.png)")
        x, y = at
        width, height = expected.size
        plain = shown.pixel(area[0], area[1])
        if plain != shown.pixel(area[2] - 1, area[3] - 1):
            shown.save_png(os.path.join(self.work, "unexpected-viewer.png"))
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
        left, top, right, bottom = kvtest.child("Button", top_class="KvPattern").rect
        self.open_overlay(HOTKEY_WINDOW)
        xdotool("mousemove", left + 20, top + 10)
        xdotool("mousemove", left + 21, top + 11)
        wait_until(lambda: screenshot().pixel(left, top) == (0, 0, 0), 3, "the control highlighted")
        desktop = (left + 30, self.screen.height - 1)
        xdotool("mousemove", *desktop)
        wait_until(lambda: near(dimmed(self.screen.pixel(left, top)), screenshot().pixel(left, top)), 3,
                   "no highlight over the bare desktop")
        shot = screenshot()
        self.assertTrue(near(dimmed(self.screen.pixel(left + 30, top + 30)), shot.pixel(left + 30, top + 30)))
        xdotool("click", 1)
        self.wait_pointer_moved_by_key()  # the click has been dealt with
        self.assertTrue(self.overlay_open(), "a click over nothing pickable leaves the overlay open")
        self.assertTrue(kvtest.frame().iconic, "the frame stays minimised")
        xdotool("key", "Escape")
        self.wait_closed_and_restored()
        self.assert_same_picture(before, area)

    def test_window_mode_takes_a_framed_window_as_it_shows_and_only_its_part_on_the_monitor(self):
        """A captioned window of another program, reaching below the screen's bottom edge: the capture is
        what Wine shows of it (the window manager draws the frame around that) as far as it is on the
        screen, with nothing from behind it and no black band for the part below the edge."""
        framed = subprocess.Popen(kvtest.wine_command(exe("kvpattern.exe"), "framed", "500", "700", "600", "500"),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (framed.kill(), framed.wait(10)))
        window = kvtest.find_win_window(cls="KvFramed", timeout=20)
        # The window manager keeps a new window on the screen; the user brings it to the front (the frame,
        # back from the last capture, may stand over it) and drags it half below the edge by its title bar.
        kvtest.activate(window.xid)
        # The title bar is the window manager's, just above what Wine shows (the window rectangle's own
        # caption grows with the DPI, the window manager's does not).
        shown_left, shown_top = kvtest.x_geometry(window.xid)[:2]
        grab = (shown_left + 300, shown_top - 8)
        kvtest.drag(*grab, grab[0], grab[1] + 250, steps=10, delay=0.05)
        window = wait_until(lambda: (lambda w: w.rect[3] > self.screen.height + 100 and w)(
            kvtest.find_win_window(cls="KvFramed")), 10, "the window dragged to reach below the screen")
        x, y, width, height = wait_until(lambda: (lambda g: g[2] > 0 and g)(kvtest.x_geometry(window.xid)), 10,
                                         "the window's X geometry")
        self.assertLess(window.rect[0], x, "the window rectangle holds a frame Wine does not show")
        screen = wait_until(lambda: (lambda s: s.pixel(x, y) == pattern(0, 0) and s)(screenshot()), 10,
                            "the client's pattern from its corner")
        screen.save_png(os.path.join(self.work, "overlay-framed-window.png"))
        # The client shows the pattern from its own corner.
        shown = Image.from_function(width, self.screen.height - y, pattern)
        # By the button: the hotkey is pressed with the pattern window active, which would cover this one.
        self.open_overlay(HOTKEY_WINDOW, "button")
        xdotool("mousemove", x + 100, y + 80)
        xdotool("mousemove", x + 101, y + 81)
        wait_until(lambda: self.pointer() == (x + 101, y + 81), 5, "the pointer over the window")
        xdotool("click", 1)
        self.wait_closed_and_restored()
        self.assert_exactly_this_image(shown, "the framed window")

    def test_window_mode_picks_a_control_of_another_window_and_captures_its_full_rectangle(self):
        left, top, right, bottom = kvtest.child("Button", top_class="KvPattern").rect
        self.assertEqual((140, 50), (right - left, bottom - top))
        expected = self.screen.crop(left, top, right - left, bottom - top)
        self.open_overlay(HOTKEY_WINDOW)
        xdotool("mousemove", left + 20, top + 10)
        xdotool("mousemove", left + 21, top + 11)
        shot = wait_until(lambda: (lambda s: s.pixel(left, top) == (0, 0, 0) and s)(screenshot()), 5,
                          "the picked control framed")
        shot.save_png(os.path.join(self.work, "overlay-window.png"))
        self.assertEqual(self.screen.pixel(left + 30, top + 30), shot.pixel(left + 30, top + 30))
        xdotool("mousedown", 1)  # a press does nothing in this mode
        self.wait_pointer_moved_by_key()  # the press has been dealt with
        self.assertTrue(self.overlay_open())
        xdotool("mouseup", 1)
        self.wait_closed_and_restored()
        self.assert_current_image(expected, (left, top))

        # The help tip, up beside the pointer resting on the control, leaves the highlighted control in view;
        # Enter takes it as a click does.
        self.open_overlay(HOTKEY_WINDOW)
        rest = (left + 30, top + 20)
        tip = self.rest_until_the_tip_shows(rest)
        screenshot(os.path.join(self.work, "overlay-window-tip.png"))
        self.assertFalse(tip[0] < right and left < tip[2] and tip[1] < bottom and top < tip[3],
                         f"the tip {tip} covers the highlighted control {(left, top, right, bottom)}")
        xdotool("key", "Return")
        self.wait_closed_and_restored()
        self.assert_current_image(expected, (left, top))


    def test_c_copies_the_colour_of_the_pixel_under_the_pointer(self):
        """The lens marks the pixel under the pointer and the plate names it; C puts its colour on the
        clipboard as text, and the overlay stays open."""
        for at in ((777, 333), (1500, 900), (3, self.screen.height - 2)):
            with self.subTest(at=at):
                self.open_overlay(HOTKEY_REGION)
                xdotool("mousemove", *at)
                wait_until(lambda: self.pointer() == at, 5, f"the pointer at {at}")
                xdotool("key", "c")
                r, g, b = self.screen.pixel(*at)
                expected = f"#{r:02X}{g:02X}{b:02X}"
                copied = wait_until(lambda: (lambda t: t == expected and t)(kvtest.run(
                    ["xclip", "-selection", "clipboard", "-o"], check=False).strip()), 5,
                    f"{expected} on the clipboard")
                self.assertEqual(expected, copied)
                self.assertTrue(self.overlay_open(), "C leaves the overlay open")
                if at == (777, 333):
                    screenshot(os.path.join(self.work, "overlay-lens.png"))
                xdotool("key", "Escape")
                self.wait_closed_and_restored()

    def test_keyboard_only_selection_captures_the_rectangle_between_the_two_presses(self):
        """Enter (or Space) at one corner, the pointer moved by arrow keys, ten pixels a press with Shift,
        and Enter again: the rectangle between the two presses."""
        for select_key, start in (("Return", (600, 400)), ("space", (1200, 700))):
            with self.subTest(key=select_key):
                frame = self.open_overlay(HOTKEY_REGION)
                xdotool("mousemove", *start)
                wait_until(lambda: self.pointer() == start, 5, f"the pointer at {start}")
                xdotool("key", select_key)
                x, y = start
                for key, step in (("shift+Right", (10, 0)),) * 12 + (("shift+Down", (0, 10)),) * 8 + \
                        (("Right", (1, 0)),) * 3 + (("Down", (0, 1)),):
                    x, y = x + step[0], y + step[1]
                    xdotool("key", key)
                    wait_until(lambda: self.pointer() == (x, y), 2, f"{key} moving the pointer to {(x, y)}")
                if select_key == "Return":
                    # The selection shows undimmed while the keys make it.
                    wait_until(lambda: screenshot().pixel(start[0] + 20, start[1] + 20) == self.screen.pixel(
                        start[0] + 20, start[1] + 20), 5, "the selection shown undimmed")
                    screenshot(os.path.join(self.work, "overlay-keyboard-selection.png"))
                xdotool("key", select_key)
                self.wait_closed_and_restored(frame)
                self.assert_current_image(self.screen.crop(start[0], start[1], 123, 81), start)

    def test_keys_pressed_while_the_overlay_opens_reach_it(self):
        """The capture button clicked and keys pressed at once, before the overlay is up: an arrow key moves
        the pointer and Escape closes the overlay, in both modes."""
        self.capture_something()
        for mode in (HOTKEY_REGION, HOTKEY_WINDOW):
            with self.subTest(mode=mode):
                kvtest.activate(kvtest.find_win_window(cls=kvtest.FRAME_CLASS).xid)
                frame = kvtest.frame().rect
                button = kvtest.button(CAPTURE_BUTTONS[mode])
                at = ((button[0] + button[2]) // 2, (button[1] + button[3]) // 2)
                xdotool("mousemove", at[0] + 3, at[1])
                xdotool("mousemove", *at)
                wait_until(lambda: self.pointer() == at, 5, f"the pointer on the button at {at}")
                # One command: the keys follow the click with no pause.
                xdotool("click", 1, "key", "--delay", "0", "Right", "Escape")
                self.wait_closed_and_restored(frame)
                self.assertEqual((at[0] + 1, at[1]), self.pointer(), "the overlay took the Right pressed with the click")


if __name__ == "__main__":
    kvtest.main()
