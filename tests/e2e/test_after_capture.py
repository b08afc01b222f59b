"""The after-capture actions on the running kestrava.exe, set in the settings dialog as a user sets
them: every capture copied to the clipboard and saved into a folder under the name pattern, the file
equal to the screen (ImageMagick's compare); a folder that takes no file gives the notice and the capture
stays; a settings dialog closed without a change leaves the file with exactly its two tables."""
import datetime
import os
import re
import subprocess

import kvtest
from kvtest import AFTER_BROWSE, AFTER_COPY, AFTER_FOLDER, AFTER_FORMAT, AFTER_PATTERN, AFTER_SAVE, capture_region, centre, \
    kvpattern_pixel as pattern, press, wait_until

REGION = (700, 420, 940, 570)


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


class AfterCaptureEndToEnd(kvtest.AppSteps):
    def setUp(self):
        super().setUp()
        self.pattern = kvtest.show_pattern(self)
        self.folder = os.path.join(self.work, "captures")
        os.mkdir(self.folder)
        self.db = os.path.join(self.work, "imagedata.db")
        self.app = self.start()

    def type_into(self, shown, control_id, text):
        """Clicks into an edit of the dialog, takes out what it holds and types `text`."""
        press(*centre(shown[control_id]["rect"]))
        kvtest.key("End")
        kvtest.key("shift+Home")
        kvtest.key("BackSpace")
        kvtest.type_text(text, delay_ms=4)
        wait_until(lambda: kvtest.controls()[control_id]["text"] == text, 10, f"{text!r} in the field")

    def set_after_capture(self, copy, folder, name_pattern=None, browse=False):
        """Ticks saving (and copying), gives the folder typed into its field or (browse) chosen with the
        folder dialog, and the name pattern; OK."""
        shown = self.open_settings()
        if copy:
            press(*centre(shown[AFTER_COPY]["rect"]))
        press(*centre(shown[AFTER_SAVE]["rect"]))
        wait_until(lambda: kvtest.controls()[AFTER_SAVE]["checked"] == 1, 5, "saving ticked")
        if browse:
            press(*centre(shown[AFTER_BROWSE]["rect"]))
            chooser = kvtest.find_win_window(cls=kvtest.DIALOG_CLASS, title="Folder for the captures")
            wait_until(lambda: kvtest.focused_window() == chooser.xid, 10, "the folder dialog having the keyboard")
            kvtest.type_text(wine_path(folder), delay_ms=4)
            kvtest.key("Return")
            wait_until(lambda: (kvtest.controls().get(AFTER_FOLDER) or {}).get("text") == wine_path(folder), 10,
                       "the chosen folder in the settings")
        else:
            self.type_into(shown, AFTER_FOLDER, wine_path(folder))
        if name_pattern is not None:
            self.type_into(shown, AFTER_PATTERN, name_pattern)
        self.assertEqual(["PNG", "JPEG", "BMP"], kvtest.probe("items", kvtest.DIALOG_CLASS, str(AFTER_FORMAT)).split())
        self.assertEqual("PNG", kvtest.controls()[AFTER_FORMAT]["text"], "PNG unless the user picks another")
        press(*centre(shown[1]["rect"]))  # OK
        wait_until(kvtest.no_dialog, 10, "the settings dialog closed")

    def expected(self):
        width, height = REGION[2] - REGION[0], REGION[3] - REGION[1]
        image = kvtest.Image.from_function(width, height, lambda x, y: pattern(REGION[0] + x, REGION[1] + y))
        return image.save_png(os.path.join(self.work, "expected.png"))

    def test_each_capture_is_copied_and_saved_under_the_patterns_name(self):
        self.set_after_capture(True, self.folder, "cap %Y%m%d-%H%M%S")
        self.assertEqual([("after.copy", "1"), ("after.folder", wine_path(self.folder)), ("after.format", "png"),
                          ("after.pattern", "cap %Y%m%d-%H%M%S"), ("after.save", "1"), ("tray.close", "0")],
                         kvtest.query(self.db, "SELECT name, value FROM tbl_setting WHERE name GLOB 'after.*' "
                                               "OR name GLOB 'tray.*' ORDER BY name"))
        before = datetime.datetime.now().replace(microsecond=0)
        capture_region(REGION)
        saved = wait_until(lambda: os.listdir(self.folder), 15, "a file in the folder")
        after = datetime.datetime.now()
        self.assertEqual(1, len(saved), saved)
        match = re.fullmatch(r"cap (\d{8}-\d{6})\.png", saved[0])
        self.assertIsNotNone(match, saved[0])
        self.assertTrue(before <= datetime.datetime.strptime(match.group(1), "%Y%m%d-%H%M%S") <= after)
        compared = subprocess.run(["compare", "-metric", "AE", os.path.join(self.folder, saved[0]), self.expected(),
                                   "null:"], capture_output=True, text=True, timeout=60)
        self.assertEqual("0", compared.stderr.strip(), "the file holds the screen's pixels")
        copied = wait_until(lambda: kvtest.clipboard_image(self.work), 10, "an image on the clipboard")
        self.assertEqual(kvtest.Image.load(self.expected()), copied)
        self.close(self.app)

    def test_a_folder_that_takes_no_file_gives_the_notice_and_the_capture_stays(self):
        kvtest.make_immutable(self, self.folder)
        self.set_after_capture(False, self.folder, browse=True)
        capture_region(REGION)
        texts = kvtest.wait_message_box()
        self.assertTrue(any(t.startswith("The image could not be saved.") and wine_path(self.folder) in t
                            for t in texts), texts)
        kvtest.dismiss_message_box()
        self.assertEqual([], os.listdir(self.folder))
        self.assert_captured()
        viewer = self.viewer_image()
        self.assertIsNotNone(viewer.find(kvtest.Image.load(self.expected()), (0, 0, viewer.width, viewer.height)),
                             "the viewer shows the capture")
        self.close(self.app)

    def test_a_clipboard_another_program_holds_gives_the_notice_and_the_file_is_still_saved(self):
        self.set_after_capture(True, self.folder)
        holder = subprocess.Popen(kvtest.wine_command(os.path.join(kvtest.BUILD_DIR, "ClipboardHolder.exe"),
                                                      "release"), cwd=self.work, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: holder.poll() is None and holder.kill())
        self.assertIn(b"held", holder.stdout.readline(), "the other program holds the clipboard")
        capture_region(REGION)
        message = " ".join(kvtest.wait_message_box(timeout=20))
        self.assertIn("The image could not be copied.", message)
        kvtest.dismiss_message_box()
        saved = wait_until(lambda: os.listdir(self.folder), 15, "the file saved all the same")
        self.assertTrue(re.fullmatch(r"Kestrava \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png", saved[0]), saved)
        self.assert_captured()
        open(os.path.join(self.work, "release"), "w").close()
        self.assertEqual(0, holder.wait(timeout=20))
        self.close(self.app)

    def test_settings_closed_unchanged_leave_exactly_the_two_tables(self):
        shown = self.open_settings()
        self.assertEqual(0, shown[AFTER_COPY]["checked"] + shown[AFTER_SAVE]["checked"], "both off at first")
        self.assertEqual("Kestrava %Y-%m-%d %H-%M-%S", shown[AFTER_PATTERN]["text"])
        press(*centre(shown[1]["rect"]))  # OK
        wait_until(kvtest.no_dialog, 10, "the settings dialog closed")
        self.close(self.app)
        self.assertEqual([("tbl_favorite",), ("tbl_hotkey",)],
                         kvtest.query(self.db, "SELECT name FROM sqlite_master ORDER BY name"))
        self.assertEqual([(3,)], kvtest.query(self.db, "SELECT count(*) FROM tbl_hotkey"))


if __name__ == "__main__":
    kvtest.main()
