"""The capture workflow around the three captures, on the real kestrava.exe with real X input: a delay
with a countdown that leaves a menu opened meanwhile open and is never in the picture, Escape during the
countdown, the last region repeated after a restart, the pointer in the capture, and the settings that
hold all this (only where the user changed something).

Captures are read back through the clipboard (the Copy button's Ctrl+C, as a user would paste them) and
compared with the screen as ImageMagick reads it.
"""
import os

import kvtest
from kvtest import (AppSteps, Image, centre, controls, find_win_window, press, probe, query, screenshot, top_window,
                    visible_windows, wait_until)

COUNTDOWN_CLASS = "KVCountdownWnd"
MENU_CLASS = "#32768"
DELAY = "Choose a delay before captures"
REPEAT = "Repeat last region (Ctrl+Shift+R)"
CAPTURE_POINTER, DELAY_LIST = 1061, 1060
DESCRIBED_TABLES = ["tbl_favorite", "tbl_hotkey"]


def exe(name):
    return os.path.join(kvtest.BUILD_DIR, name)


class CaptureFlow(AppSteps):
    def setUp(self):
        super().setUp()
        self.db = os.path.join(self.work, "imagedata.db")
        self.pattern = Image.pattern(*kvtest.screen_size())
        kvtest.show_on_root(self.pattern, self.work)
        self.addCleanup(kvtest.clear_root)
        kvtest.run(["xset", "r", "off"], check=False)

    # --- helpers ---------------------------------------------------------------------------------------

    def setting(self, name):
        if "tbl_setting" not in self.tables():
            return None
        rows = query(self.db, "SELECT value FROM tbl_setting WHERE name = ?", (name,))
        return rows[0][0] if rows else None

    def tables(self):
        return sorted(r[0] for r in query(self.db, "SELECT name FROM sqlite_master WHERE type = 'table'"))

    def choose_delay(self, key, from_button=DELAY, right_click=False):
        """Opens the delay menu from the delay button (or a capture button's right click) and picks an
        item by its mnemonic."""
        shown = kvtest.button(from_button)
        kvtest.activate(find_win_window(cls=kvtest.FRAME_CLASS).xid)
        if right_click:
            kvtest.mouse_move(*centre(shown))
            kvtest.click(*centre(shown), button=3)
        else:
            press(*centre(shown))
        menu = wait_until(lambda: visible_windows(MENU_CLASS), 10, "the delay menu")[0]
        self.assertGreaterEqual(menu.rect[1], shown[1], "the menu drops down by the button")
        kvtest.key(key)
        wait_until(lambda: not visible_windows(MENU_CLASS), 10, "the delay menu closed")

    def start_menu_program(self, left=80, top=60):
        proc = kvtest.App(self.work, exe=exe("kvpattern.exe"), args=["menu", str(left), str(top), "560", "380"])
        self.addCleanup(proc.kill)
        proc.start(frame_class="KvMenu")
        return proc.frame

    def countdown(self):
        shown = visible_windows(COUNTDOWN_CLASS)
        return shown[0] if shown else None

    def copied_capture(self):
        """The current image, copied with Ctrl+C in the frame and read from the clipboard."""
        self.press_in_frame("ctrl+c")
        return wait_until(lambda: kvtest.clipboard_image(self.work), 10, "the capture on the clipboard")

    def assert_nothing_captured_for(self, seconds):
        self.assertFalse(kvtest.poll(self.has_image, seconds, interval=0.3), "nothing was captured")

    # --- the delay -------------------------------------------------------------------------------------

    def test_a_delayed_capture_holds_the_menu_opened_during_the_countdown_and_no_countdown(self):
        app = self.start()
        self.assertEqual(DESCRIBED_TABLES, self.tables())
        self.choose_delay("3")
        self.assertEqual("3", self.setting("capture.delay"))
        menu_program = self.start_menu_program()

        # The frame comes to the front to be clicked, as the user would bring it.
        kvtest.activate(find_win_window(cls=kvtest.FRAME_CLASS).xid)
        self.click_tool(kvtest.CAPTURE_FULL_SCREEN)
        countdown = wait_until(self.countdown, 10, "the countdown")
        wait_until(lambda: kvtest.frame().iconic, 10, "the frame out of the way")
        screenshot(os.path.join(self.work, "countdown.png"))
        right, bottom = kvtest.screen_size()
        self.assertLessEqual(countdown.rect[2], right)
        self.assertGreater(countdown.rect[0], right // 2, "the countdown stands near the screen's corner")
        self.assertGreater(countdown.rect[1], bottom // 2)

        # The user opens a menu of another program while the countdown runs: it stays open.
        kvtest.activate(menu_program.xid)
        kvtest.key("alt+f")
        dropped = wait_until(lambda: visible_windows(MENU_CLASS), 5, "the File menu open")[0]
        self.assertIsNotNone(self.countdown(), "the menu opened before the countdown's end")
        during = screenshot(os.path.join(self.work, "menu-during-countdown.png"))
        wait_until(self.has_image, 15, "the delayed capture")
        self.assertIsNone(self.countdown())
        wait_until(lambda: not kvtest.frame().iconic, 10, "the frame restored after the capture")

        captured = self.copied_capture()
        self.assertEqual(during.size, captured.size)
        left, top, r, b = dropped.rect
        self.assertIsNone(captured.crop(left, top, r - left, b - top).first_difference(
            during.crop(left, top, r - left, b - top)), "the open menu is in the picture")
        # Where the countdown stood, the capture shows what lies below it, and everywhere else the screen
        # as it was with the menu open.
        cl, ct, cr, cb = countdown.rect
        self.assertIsNone(captured.crop(cl, ct, cr - cl, cb - ct).first_difference(
            self.pattern.crop(cl, ct, cr - cl, cb - ct)), "no trace of the countdown")
        outside = Image(during.width, during.height, bytearray(during.data))
        for y in range(ct, cb):
            start, end = (y * during.width + cl) * 3, (y * during.width + cr) * 3
            outside.data = outside.data[:start] + captured.data[start:end] + outside.data[end:]
        self.assertIsNone(captured.first_difference(outside), "the screen of the moment, menu and all")
        self.close(app)

    def test_escape_during_the_countdown_captures_nothing(self):
        app = self.start()
        # From a capture button's right click this time.
        self.choose_delay("3", from_button=kvtest.CAPTURE_REGION, right_click=True)
        self.assertEqual("3", self.setting("capture.delay"))
        menu_program = self.start_menu_program()

        kvtest.activate(find_win_window(cls=kvtest.FRAME_CLASS).xid)
        self.click_tool(kvtest.CAPTURE_REGION)
        wait_until(self.countdown, 10, "the countdown")
        # Working in the other program, the user thinks better of it.
        kvtest.activate(menu_program.xid)
        kvtest.key("Escape")
        wait_until(lambda: self.countdown() is None, 5, "the countdown gone after Escape")
        wait_until(lambda: not kvtest.frame().iconic, 10, "the frame back")
        self.assert_nothing_captured_for(4.5)
        self.assertIsNone(top_window("CTemparyScreenWnd"), "no overlay either")
        # Escape is the other programs' again.
        holder = kvtest.HotkeyHolder(0, 0x1B)
        self.addCleanup(holder.close)
        self.assertNotIn(str(kvtest.ERROR_HOTKEY_ALREADY_REGISTERED), holder.answer)
        self.close(app)

    def test_a_delayed_region_capture_opens_its_overlay_on_the_screen_after_the_countdown(self):
        app = self.start()
        # The delay from the settings dialog this time.
        dialog = self.open_settings()
        kvtest.activate(find_win_window(cls=kvtest.DIALOG_CLASS).xid)
        press(*centre(dialog[DELAY_LIST]["rect"]))
        wait_until(lambda: [w for w in kvtest.win_windows() if w.cls == "ComboLBox" and w.visible], 5,
                   "the delay list dropped down")
        kvtest.key("Down", "Return")
        wait_until(lambda: controls().get(DELAY_LIST, {}).get("text") == "3 seconds", 5, "3 seconds chosen")
        press(*centre(controls()[1]["rect"]))  # OK
        wait_until(lambda: not controls(), 10, "the settings dialog closed")
        self.assertEqual("3", self.setting("capture.delay"))

        self.click_tool(kvtest.CAPTURE_REGION)
        countdown = wait_until(self.countdown, 10, "the countdown")
        self.assertIsNone(top_window("CTemparyScreenWnd"), "no overlay during the countdown")
        wait_until(lambda: (top_window("CTemparyScreenWnd") or kvtest.TopWindow(*[0] * 8)).visible, 15,
                   "the overlay after the countdown")
        self.assertIsNone(self.countdown())
        # The overlay's frozen screen, darkened, shows what lay below the countdown.
        cl, ct, cr, cb = countdown.rect
        x, y = (cl + cr) // 2, (cb + ct) // 2
        expected = tuple(c * 200 // 255 for c in self.pattern.pixel(x, y))
        wait_until(lambda: all(abs(a - b) <= 1 for a, b in zip(screenshot().pixel(x, y), expected)), 5,
                   "the darkened screen without the countdown in the overlay")
        kvtest.key("Escape")
        wait_until(lambda: not kvtest.frame().iconic, 10, "the frame back")
        self.close(app)

    # --- repeat the last region -------------------------------------------------------------------------

    def test_repeat_last_region_after_a_restart_captures_the_same_rectangle(self):
        app = self.start()
        self.assertFalse(kvtest.enabled(REPEAT), "nothing to repeat before the first region")
        self.click_tool(kvtest.CAPTURE_REGION)
        wait_until(lambda: (top_window("CTemparyScreenWnd") or kvtest.TopWindow(*[0] * 8)).visible, 15,
                   "the overlay open")
        wait_until(lambda: screenshot().pixel(20, 20) != self.pattern.pixel(20, 20), 5, "the overlay shown")
        kvtest.drag(70, 50, 390, 290)
        self.assert_captured()
        stored = self.setting("capture.lastregion")
        self.assertIsNotNone(stored)
        left, top, right, bottom = map(int, stored.split(","))
        self.assertLessEqual(abs(left - 70) + abs(top - 50) + abs(right - 390) + abs(bottom - 290), 4, stored)
        self.assertTrue(kvtest.enabled(REPEAT))
        first = self.copied_capture()
        self.assertIsNone(first.first_difference(self.pattern.crop(left, top, right - left, bottom - top)))
        self.close(app)

        # Another screen, another run: the same rectangle, without the overlay, pixel for pixel.
        screen = kvtest.inverted(self.pattern)
        kvtest.show_on_root(screen, self.work, at=(left + 5, top + 5))
        app = self.start()
        self.assertTrue(kvtest.enabled(REPEAT), "the last region is kept across runs")
        self.press_in_frame("ctrl+shift+r")
        self.assert_captured()
        self.assertIsNone(top_window("CTemparyScreenWnd"), "no overlay for a repeat")
        again = self.copied_capture()
        self.assertEqual((right - left, bottom - top), again.size)
        # The frame is out of the way for the capture: what it covers now was the root's pattern then.
        self.assertIsNone(again.first_difference(screen.crop(left, top, right - left, bottom - top)))
        self.close(app)

    def test_a_region_no_longer_on_the_screen_is_not_captured_and_the_user_is_told(self):
        # Kept from a run with a second monitor on the right, which is gone now.
        width, height = kvtest.screen_size()
        with kvtest.sqlite3.connect(self.db) as db:
            db.execute(kvtest.CREATE_FAVORITES)
            db.execute(kvtest.CREATE_HOTKEYS)
            db.executemany("INSERT INTO tbl_hotkey(hotkeyid, enablehotkey, ctrl, shift, alt, windows, key) "
                           "VALUES(?, ?, ?, ?, ?, ?, ?)", kvtest.DEFAULT_HOTKEYS)
            db.execute("CREATE TABLE tbl_setting(name TEXT PRIMARY KEY, value TEXT)")
            db.execute("INSERT INTO tbl_setting VALUES('capture.lastregion', ?)",
                       (f"{width + 100},100,{width + 400},300",))
        db.close()
        app = self.start()
        self.assertTrue(kvtest.enabled(REPEAT))
        self.click_tool(REPEAT)
        texts = kvtest.wait_message_box()
        self.assertTrue(any("no longer on the screen" in t for t in texts), texts)
        kvtest.dismiss_message_box()
        self.assertFalse(self.has_image(), "nothing was captured")
        self.close(app)

    # --- the pointer -------------------------------------------------------------------------------------

    def test_with_the_pointer_option_the_capture_differs_from_the_screen_by_the_cursor_alone(self):
        kvtest.seed_hotkeys(self.work, [(0, 1, 1, 0, 0, 0, kvtest.KEY_INDEX["F5"]), (1, 0, 0, 0, 0, 0, -1),
                                        (2, 0, 0, 0, 0, 0, -1)])
        app = self.start()
        dialog = self.open_settings()
        self.assertEqual(0, dialog[CAPTURE_POINTER]["checked"], "off by default")
        screenshot(os.path.join(self.work, "settings-dialog.png"))
        press(*centre(dialog[CAPTURE_POINTER]["rect"]))
        wait_until(lambda: controls().get(CAPTURE_POINTER, {}).get("checked") == 1, 5, "the pointer box ticked")
        press(*centre(controls()[1]["rect"]))  # OK
        wait_until(lambda: not controls(), 10, "the settings dialog closed")
        self.assertEqual("1", self.setting("capture.pointer"))

        # Over a program whose windows show the arrow, away from the frame.
        pattern_program = kvtest.App(self.work, exe=exe("kvpattern.exe"))
        self.addCleanup(pattern_program.kill)
        pattern_program.start(frame_class="KvPattern")
        at = (1501, 803) if self.pattern.width > 1600 else (self.pattern.width - 300, self.pattern.height - 200)
        kvtest.click(*at)
        wait_until(lambda: kvtest.pointer() == at, 5, "the pointer in place")
        kvtest.activate(pattern_program.frame.xid)
        screen = screenshot()
        kvtest.key("ctrl+F5")
        self.assert_captured()
        captured = self.copied_capture()

        hot_x, hot_y, width, height, over_black, over_white = self.arrow()
        box = (at[0] - hot_x, at[1] - hot_y)
        changed = 0
        for y in range(screen.height):
            row_differs = captured.data[y * screen.width * 3:(y + 1) * screen.width * 3] != \
                screen.data[y * screen.width * 3:(y + 1) * screen.width * 3]
            if not row_differs:
                continue
            for x in range(screen.width):
                mine, theirs = captured.pixel(x, y), screen.pixel(x, y)
                cx, cy = x - box[0], y - box[1]
                inside = 0 <= cx < width and 0 <= cy < height
                self.assertTrue(inside or mine == theirs, f"changed outside the pointer at {x},{y}")
                if inside:
                    black, white = over_black[cy * width + cx], over_white[cy * width + cx]
                    # Each channel is the screen's scaled by what the cursor lets through plus its own colour.
                    expected = tuple(b + t * (w - b) // 255 for b, w, t in zip(black, white, theirs))
                    self.assertTrue(all(abs(e - m) <= 2 for e, m in zip(expected, mine)),
                                    f"at {cx},{cy} of the cursor: {mine}, expected {expected}")
                    changed += mine != theirs
        self.assertGreater(changed, 20, "the cursor's picture is in the capture")
        self.close(app)

    @staticmethod
    def arrow():
        lines = probe("cursor").split()
        hot_x, hot_y, width, height = map(int, lines[:4])

        def pixels(hexes):
            return [tuple(int(hexes[i + k:i + k + 2], 16) for k in (0, 2, 4)) for i in range(0, len(hexes), 6)]
        return hot_x, hot_y, width, height, pixels(lines[4]), pixels(lines[5])

    # --- the settings file ------------------------------------------------------------------------------

    def test_a_user_who_changes_none_of_these_settings_keeps_exactly_the_described_tables(self):
        app = self.start()
        dialog = self.open_settings()
        delay_list = kvtest.probe("items", kvtest.DIALOG_CLASS, str(DELAY_LIST)).splitlines()
        self.assertEqual(["None", "3 seconds", "5 seconds", "10 seconds"], delay_list)
        self.assertEqual("None", dialog[DELAY_LIST]["text"])
        press(*centre(dialog[1]["rect"]))  # OK, nothing changed
        wait_until(lambda: not controls(), 10, "the settings dialog closed")
        # The delay menu, and the delay it already has chosen again.
        self.choose_delay("n")
        self.close(app)
        self.assertEqual(DESCRIBED_TABLES, self.tables())


if __name__ == "__main__":
    kvtest.main()
