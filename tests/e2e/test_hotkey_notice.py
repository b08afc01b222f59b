"""The duplicate-hotkeys notice of the real kestrava.exe at start-up, before the frame shows: for a
combination stored twice (the higher hotkeyid is refused) and for one another program holds."""

import kvtest
from kvtest import KEY_INDEX, MOD_CONTROL, VK_F6, AppSteps, HotkeyHolder, seed_hotkeys, stored_hotkeys


class HotkeyNotice(AppSteps):
    def test_same_combination_twice_lists_the_higher_id(self):
        f7 = KEY_INDEX["F7"]
        # Inserted out of order: the loader goes by hotkeyid, so CaptureWindow (1) is the one refused.
        seed_hotkeys(self.work, [(2, 0, 0, 0, 0, 0, -1), (1, 1, 1, 0, 0, 0, f7), (0, 1, 1, 0, 0, 0, f7)])
        app = self.start_app(frame_class=None)
        self.assert_notice_before_frame(["CaptureWindow"])

        # The lower id holds the combination.
        self.press_in_frame("ctrl+F7")
        self.assert_captured()
        self.close(app)
        stored = stored_hotkeys(self.work)
        self.assertEqual((1, 1, 0, 0, 0, f7), stored[0])
        self.assertEqual((1, 1, 0, 0, 0, f7), stored[1], "the refused hotkey stays enabled")

    def test_combination_held_by_another_program_at_start(self):
        holder = HotkeyHolder(MOD_CONTROL, VK_F6)
        self.addCleanup(holder.close)
        self.assertEqual("registered", holder.answer)
        seed_hotkeys(self.work, [(0, 1, 1, 0, 0, 0, KEY_INDEX["F6"]), (1, 0, 0, 0, 0, 0, -1),
                                 (2, 0, 0, 0, 0, 0, -1)])
        app = self.start_app(frame_class=None)
        self.assert_notice_before_frame(["CaptureFullScreen"])
        self.close(app)
        self.assertEqual(1, stored_hotkeys(self.work)[0][0], "the refused hotkey stays enabled")


if __name__ == "__main__":
    kvtest.main()
