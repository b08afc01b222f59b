"""Global hotkeys of the real kestrava.exe with real X input: set in the settings dialog, pressed with
xdotool, stored in tbl_hotkey as OK applies them (a kill loses nothing) and registered again at the next
start; no capture while the settings dialog is open."""

import os

import kvtest
from kvtest import (CTRL_FULLSCREEN, DIALOG_CLASS, ENABLE_FULLSCREEN, ERROR_HOTKEY_ALREADY_REGISTERED, KEY_FULLSCREEN,
                    KEY_INDEX, MOD_CONTROL, VK_F5, AppSteps, HotkeyHolder, Image, centre, controls, inverted, press,
                    seed_hotkeys, stored_hotkeys)


class Hotkeys(AppSteps):
    def set_ctrl_key_for_full_screen(self, dialog, key_name):
        """In the open settings dialog, as first started: ticks the full-screen row's box and Ctrl,
        chooses the key in its list and presses OK."""
        press(*centre(dialog[ENABLE_FULLSCREEN]["rect"]))
        press(*centre(dialog[CTRL_FULLSCREEN]["rect"]))
        kvtest.activate(kvtest.find_win_window(cls=DIALOG_CLASS).xid)
        press(*centre(dialog[KEY_FULLSCREEN]["rect"]))
        kvtest.wait_until(lambda: [w for w in kvtest.win_windows() if w.cls == "ComboLBox" and w.visible], 5,
                          "the key list dropped down")
        kvtest.key(*["Down"] * kvtest.KEY_POSITION[key_name])
        kvtest.key("Return")
        kvtest.wait_until(lambda: controls().get(KEY_FULLSCREEN, {}).get("text") == key_name, 5,
                          f"{key_name} chosen in the key list")
        chosen = controls()
        self.assertEqual((1, 1), (chosen[ENABLE_FULLSCREEN]["checked"], chosen[CTRL_FULLSCREEN]["checked"]))
        press(*centre(chosen[1]["rect"]))  # OK
        kvtest.wait_until(lambda: not controls(), 10, "the settings dialog closed by OK")

    def test_set_in_dialog_pressed_stored_and_registered_again(self):
        pattern = Image.pattern(*kvtest.screen_size())
        kvtest.show_on_root(pattern, self.work)
        self.addCleanup(kvtest.clear_root)
        app = self.start()

        # First start: everything off, each key list on "(none)".
        dialog = self.open_settings()
        self.assertEqual((0, 0, "(none)"), (dialog[ENABLE_FULLSCREEN]["checked"], dialog[CTRL_FULLSCREEN]["checked"],
                                       dialog[KEY_FULLSCREEN]["text"]))
        self.set_ctrl_key_for_full_screen(dialog, "F5")

        self.assertFalse(self.has_image())
        self.press_in_frame("ctrl+F5")
        self.assert_captured(pattern)

        self.close(app)
        self.assertEqual((1, 1, 0, 0, 0, KEY_INDEX["F5"]), stored_hotkeys(self.work)[0])

        # The next start registers it again: a new pattern proves a new capture.
        pattern = inverted(pattern)
        kvtest.show_on_root(pattern, self.work)
        app = self.start()
        self.assertFalse(self.has_image())
        self.press_in_frame("ctrl+F5")
        self.assert_captured(pattern)
        self.close(app)

    def test_a_hotkey_set_in_the_dialog_outlives_a_kill(self):
        pattern = Image.pattern(*kvtest.screen_size())
        kvtest.show_on_root(pattern, self.work)
        self.addCleanup(kvtest.clear_root)
        app = self.start()
        self.set_ctrl_key_for_full_screen(self.open_settings(), "F6")
        # In the file as soon as OK applied it, read by the sqlite3 tool while the program runs.
        def stored_row():
            return kvtest.run(["sqlite3", "-cmd", ".timeout 10000", os.path.join(self.work, "imagedata.db"),
                               "SELECT enablehotkey, ctrl, shift, alt, windows, key FROM tbl_hotkey "
                               "WHERE hotkeyid = 0;"]).strip()
        row = f"1|1|0|0|0|{KEY_INDEX['F6']}"
        kvtest.wait_until(lambda: stored_row() == row, 10, "the hotkey row written after OK")

        app.kill()  # SIGKILL: no destruction, nothing written at the end
        app = self.start()
        self.assertFalse(self.has_image())
        self.press_in_frame("ctrl+F6")
        self.assert_captured(pattern)
        self.close(app)

    def test_hotkey_does_nothing_while_settings_are_open(self):
        seed_hotkeys(self.work, [(0, 1, 1, 0, 0, 0, KEY_INDEX["F5"]), (1, 0, 0, 0, 0, 0, -1),
                                 (2, 0, 0, 0, 0, 0, -1)])
        app = self.start()
        self.open_settings()
        # Still registered while the dialog is up: another program cannot take it.
        holder = HotkeyHolder(MOD_CONTROL, VK_F5)
        holder.close()
        self.assertEqual(f"failed {ERROR_HOTKEY_ALREADY_REGISTERED}", holder.answer)

        kvtest.activate(kvtest.find_win_window(cls=DIALOG_CLASS).xid)
        kvtest.key("ctrl+F5")
        # The press has had its turn once the dialog has answered what came after it: two clicks on the
        # first box, which leave it as it was.
        box = controls()[ENABLE_FULLSCREEN]
        for checked in (1 - box["checked"], box["checked"]):
            press(*centre(box["rect"]))
            kvtest.wait_until(lambda: controls().get(ENABLE_FULLSCREEN, {}).get("checked") == checked, 5,
                              "the box ticked" if checked else "the box cleared")
        self.assertFalse(kvtest.frame().iconic, "the frame was not minimised for a capture")
        self.assertFalse(self.has_image(), "no capture while the settings dialog is open")
        dialog = controls()
        self.assertIn(ENABLE_FULLSCREEN, dialog, "the settings dialog stays open")

        # After OK the same press captures.
        press(*centre(dialog[1]["rect"]))
        kvtest.wait_until(lambda: not controls(), 10, "the settings dialog closed by OK")
        self.press_in_frame("ctrl+F5")
        self.assert_captured()
        self.close(app)


if __name__ == "__main__":
    kvtest.main()
