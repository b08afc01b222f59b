"""Kestrava's notification icon on the running kestrava.exe, driven with real X input: its menu starts a
capture in an X system tray (trayer; test_tray_window has Wine's own window where there is none); with "close to
the tray" on, the close button hides the frame, the hotkeys still capture, and the menu shows the frame
again or ends the program with the usual exit code."""
import os
import subprocess

import kvtest
from kvtest import CLOSE_TO_TRAY, KEY_INDEX, OVERLAY_CLASS, XTray, centre, open_tray_menu, press, screenshot, \
    top_window, visible_windows, wait_until, xdotool


class TrayEndToEnd(kvtest.AppSteps):
    def setUp(self):
        super().setUp()
        subprocess.run(["xset", "r", "off"], check=False)

    def menu_starts_a_region_capture(self, shot_name):
        menu = open_tray_menu()
        shot = screenshot(os.path.join(self.work, shot_name))
        self.assertTrue(menu[0].width > 0 and shot.width > 0)
        kvtest.choose_in_tray_menu("Capture a region")
        wait_until(lambda: (top_window(OVERLAY_CLASS) or kvtest.TopWindow(*[0] * 8)).visible, 15,
                   "the overlay opened from the menu")
        self.assertFalse(visible_windows(kvtest.MENU_CLASS), "the menu is gone before the overlay shows the screen")
        xdotool("key", "Escape")
        wait_until(lambda: top_window(OVERLAY_CLASS) is None, 10, "the overlay closed")
        wait_until(lambda: kvtest.frame_shown() and not kvtest.frame().iconic, 10, "the frame back")

    def test_the_menu_in_an_x_system_tray_starts_a_capture(self):
        tray = XTray()
        self.addCleanup(tray.close)
        app = self.start()
        self.menu_starts_a_region_capture("tray-menu.png")
        self.close(app)

    def test_closed_to_the_tray_the_hotkeys_capture_and_the_menu_shows_or_exits(self):
        kvtest.seed_hotkeys(self.work, [(0, 1, 1, 0, 0, 0, KEY_INDEX["F5"]), (1, 0, 0, 0, 0, 0, -1),
                                        (2, 0, 0, 0, 0, 0, -1)])
        tray = XTray()
        self.addCleanup(tray.close)
        kvtest.show_pattern(self)
        app = self.start()
        shown = self.open_settings()
        self.assertEqual(0, shown[CLOSE_TO_TRAY]["checked"], "off unless the user turns it on")
        press(*centre(shown[CLOSE_TO_TRAY]["rect"]))
        wait_until(lambda: kvtest.controls()[CLOSE_TO_TRAY]["checked"] == 1, 5, "close to the tray ticked")
        press(*centre(shown[1]["rect"]))  # OK
        wait_until(kvtest.no_dialog, 10, "the settings dialog closed")
        self.assertFalse(self.has_image())

        self.click_tool(kvtest.CLOSE)
        wait_until(lambda: not kvtest.frame_shown(), 10, "the frame hidden by the close button")
        self.assertTrue(app.running(), "closed to the tray, the program goes on")

        # The hotkey pressed while another program has the keyboard.
        kvtest.activate(kvtest.find_win_window(cls="KvPattern").xid)
        xdotool("key", "ctrl+F5")
        wait_until(lambda: kvtest.frame_shown() and self.has_image(), 20, "a full-screen capture by the hotkey")

        self.click_tool(kvtest.CLOSE)
        wait_until(lambda: not kvtest.frame_shown(), 10, "the frame hidden again")
        open_tray_menu()
        kvtest.choose_in_tray_menu("Show Kestrava")
        wait_until(kvtest.frame_shown, 10, "the frame shown from the menu")
        self.assertTrue(self.has_image(), "with its capture")

        open_tray_menu()
        kvtest.choose_in_tray_menu("Exit")
        self.assertEqual(1, app.wait_exit(20), "Exit ends the program as a close does")


if __name__ == "__main__":
    kvtest.main()
