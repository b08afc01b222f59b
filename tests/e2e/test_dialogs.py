"""The dialogs of the real kestrava.exe with real X input: Escape closes the About box, the settings
and the duplicate-hotkeys notice; the settings' key lists hold the keys people press for screenshots,
and a Print Screen hotkey set there captures while another program has the keyboard, with tbl_hotkey
left in the form every reader of the file knows; the fourth hotkey (repeat last region) is registered
and kept in the settings alone. The settings dialog is saved as settings-dialog.png in the test's
folder, to be looked at."""

import os
import sqlite3
import subprocess

import kvtest
from kvtest import (ABOUT, DIALOG_CLASS, ERROR_HOTKEY_ALREADY_REGISTERED, FAILED_LIST, KEY_INDEX, SETTINGS_ROWS,
                    SETTINGS_TITLE, AppSteps, HotkeyHolder, centre, choose_in_settings, controls, press, seed_hotkeys,
                    sqlite_tool, wait_until)

VK_SNAPSHOT, VK_R = 0x2C, 0x52
MOD_SHIFT = 0x0004


class Dialogs(AppSteps):
    def escape(self, what):
        """Escape pressed while the dialog has the keyboard; it closes."""
        kvtest.wait_dialog_focused()
        kvtest.key("Escape")
        wait_until(kvtest.no_dialog, 10, f"{what} closed by Escape")

    def ok(self):
        press(*centre(controls()[1]["rect"]))
        wait_until(lambda: not controls(), 10, "the settings dialog closed by OK")

    def test_escape_closes_about_settings_and_the_notice(self):
        f5 = KEY_INDEX["F5"]
        seed_hotkeys(self.work, [(0, 1, 1, 0, 0, 0, f5), (1, 1, 1, 0, 0, 0, f5), (2, 0, 0, 0, 0, 0, -1)])
        app = self.start_app(frame_class=None)
        wait_until(lambda: FAILED_LIST in controls(), 20, "the duplicate-hotkeys notice")
        self.escape("the notice")
        kvtest.wait_ready()

        self.click_tool(ABOUT)
        wait_until(lambda: kvtest.dialog_texts()[:1] == ["About Kestrava"], 10, "the About box")
        self.escape("the About box")

        dialog = self.open_settings()
        self.assertEqual(SETTINGS_TITLE, kvtest.dialog_texts()[0])
        self.assertIn("Cancel", [c["text"] for c in dialog.values() if isinstance(c, dict)])
        # A change set aside by Escape: the row stays as stored.
        press(*centre(dialog[SETTINGS_ROWS[2][0]]["rect"]))
        wait_until(lambda: controls().get(SETTINGS_ROWS[2][0], {}).get("checked") == 1, 5, "the region box ticked")
        self.escape("the settings dialog")
        self.assertEqual(["1|1|0|0|0|14", "1|1|0|0|0|14", "0|0|0|0|0|-1"], sqlite_tool(
            os.path.join(self.work, "imagedata.db"),
            "SELECT enablehotkey, ctrl, shift, alt, windows, key FROM tbl_hotkey ORDER BY hotkeyid;").split())
        self.assertEqual(0, self.open_settings()[SETTINGS_ROWS[2][0]]["checked"], "the region row as it was")
        self.escape("the settings dialog")
        self.close(app)

    def test_print_screen_from_another_program_and_the_rows_keep_their_form(self):
        subprocess.run(["xset", "r", "off"], check=False)
        app = self.start()
        self.open_settings()
        dialog = choose_in_settings(0, (), "Print Screen")
        self.save_settings_picture(dialog)
        self.ok()

        pattern = kvtest.show_pattern(self, points=((300, 200),))
        other = kvtest.find_win_window(cls="KvPattern", timeout=20)
        self.assertFalse(self.has_image())
        kvtest.activate(other.xid)
        kvtest.key("Print")
        wait_until(self.has_image, 15, "a capture by Print Screen (the zoom-in button enabled)")
        wait_until(lambda: not kvtest.frame().iconic, 10, "the frame restored after the capture")
        pattern.kill()
        self.park_mouse()

        def shows_the_other_program():
            shown = self.viewer_image()
            return all(shown.pixel(x, y) == kvtest.kvpattern_pixel(x, y) for x, y in ((0, 0), (150, 90), (299, 199)))
        wait_until(shows_the_other_program, 10, "the viewer showing the other program's window", interval=0.3)

        # The sqlite3 tool sees the three rows as every reader of the file knows them: the full-screen
        # row off and without a key, since no row can hold Print Screen; the combination is kept in
        # Kestrava's own settings.
        path = os.path.join(self.work, "imagedata.db")
        rows = sqlite_tool(path, "SELECT hotkeyid, enablehotkey, ctrl, shift, alt, windows, key FROM tbl_hotkey "
                                 "ORDER BY hotkeyid;").split()
        self.assertEqual(["0|0|0|0|0|0|-1", "1|0|0|0|0|0|-1", "2|0|0|0|0|0|-1"], rows)
        self.assertEqual("1,0,0,0,0,44", sqlite_tool(
            path, "SELECT value FROM tbl_setting WHERE name = 'hotkey.capturefullscreen';").strip())
        self.close(app)

        # The next start registers it again: another program cannot take it.
        app = self.start()
        holder = HotkeyHolder(0, VK_SNAPSHOT)
        holder.close()
        self.assertEqual(f"failed {ERROR_HOTKEY_ALREADY_REGISTERED}", holder.answer)
        self.close(app)

    def test_the_fourth_hotkey_is_kept_in_the_settings_alone(self):
        app = self.start()
        self.open_settings()
        choose_in_settings(3, ("ctrl", "shift"), "R")
        self.ok()
        holder = HotkeyHolder(0x0002 | MOD_SHIFT, VK_R)
        holder.close()
        self.assertEqual(f"failed {ERROR_HOTKEY_ALREADY_REGISTERED}", holder.answer, "Ctrl+Shift+R registered")

        path = os.path.join(self.work, "imagedata.db")
        self.assertEqual("3", sqlite_tool(path, "SELECT count(*) FROM tbl_hotkey;").strip())
        self.assertEqual("0|1|2", "|".join(sqlite_tool(path, "SELECT hotkeyid FROM tbl_hotkey ORDER BY hotkeyid;")
                                           .split()))
        self.assertEqual("1,1,1,0,0,82", sqlite_tool(
            path, "SELECT value FROM tbl_setting WHERE name = 'hotkey.repeatlastregion';").strip())
        self.close(app)

        # Shown again after a restart.
        app = self.start()
        dialog = self.open_settings()
        ids = SETTINGS_ROWS[3]
        self.assertEqual((1, 1, 1, 0, 0, "R"), tuple(dialog[i]["checked"] for i in ids[:5]) + (dialog[ids[5]]["text"],))
        press(*centre(dialog[2]["rect"]))  # Cancel
        wait_until(kvtest.no_dialog, 10, "the settings dialog closed by Cancel")
        self.close(app)

    def test_tooltips_of_a_disabled_button_and_of_a_long_name(self):
        long_name = "Quarterly figures as shown to the board on the second Monday"
        kvtest.seed_database(self.work, 1)
        with sqlite3.connect(os.path.join(self.work, "imagedata.db")) as db:
            db.execute("UPDATE tbl_favorite SET name = ?", (long_name,))
        db.close()
        app = self.start()
        self.settle()

        def tip_shown():
            return kvtest.visible_windows("tooltips_class32")

        # Before the first capture the zoom button is disabled; it still says what it will do.
        zoom = kvtest.button(kvtest.ZOOM_IN)
        self.assertFalse(zoom.enabled)
        kvtest.mouse_move(*centre(zoom))
        tip = wait_until(tip_shown, 10, "a tooltip over the disabled zoom button")[0]
        self.assertTrue(zoom.left - 50 < tip.rect[0] < zoom.right + 50, f"{tip} near {zoom}")
        kvtest.screenshot(os.path.join(self.work, "disabled-button-tip.png"))
        self.settle()

        # The favorite's label cuts the name short; the tooltip shows it whole, wider than the label.
        favorite = kvtest.child("CFavoriteList")
        kvtest.mouse_move(favorite.left + 80, favorite.top + 80)
        tip = wait_until(tip_shown, 10, "a tooltip over the favorite")[0]
        self.assertGreater(tip.width, 150 * kvtest.DPI // 96)
        kvtest.screenshot(os.path.join(self.work, "long-name-tip.png"))
        self.settle()
        self.close(app)

    def save_settings_picture(self, dialog):
        shown = kvtest.top_window(DIALOG_CLASS)
        left, top, right, bottom = shown.rect
        kvtest.screenshot().crop(left, top, right - left, bottom - top).save_png(
            os.path.join(self.work, "settings-dialog.png"))


if __name__ == "__main__":
    kvtest.main()
