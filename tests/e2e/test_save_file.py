"""Saving the current image to a file through the system's real Save dialog, driven with real X input,
and the files read back by ImageMagick: PNG and BMP hold the captured screen pixel for pixel whatever
the viewer's zoom, JPEG has its size, the extension follows the type chosen, and the dialog starts in
the folder used last. Writes that the system refuses leave no file, keep an old one as it was and
tell the reason. Also the keyboard shortcuts and the size and zoom readout of the tool strip."""

import os
import re
import sqlite3
import time

import kvtest
from kvtest import CAPTURE_FULL_SCREEN, AppSteps, Image, centre, clipboard_image, controls, press

FILE_NAME, FILE_TYPE = 1152, 1136  # the dialog's name field and type box
YES = 6
TYPES = ["PNG image (*.png)", "JPEG image (*.jpg)", "Bitmap image (*.bmp)"]
DEFAULT_NAME = re.compile(r"^Kestrava \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png$")
TEMPORARY = re.compile(r"^~kv\d+-\d+\.tmp$")


def windows_path(path):
    """The Unix path as Wine shows it on drive Z:."""
    return "Z:" + path.replace("/", "\\")


class SaveFile(AppSteps):
    def capture(self, pattern):
        kvtest.show_on_root(pattern, self.work)
        self.addCleanup(kvtest.clear_root)
        app = self.start()
        self.settle()
        self.click_tool(CAPTURE_FULL_SCREEN)
        self.assert_captured(pattern)
        return app

    def open_dialog(self):
        kvtest.key("ctrl+s")
        return kvtest.wait_until(lambda: (lambda found: FILE_NAME in found and found)(controls()), 15,
                                 "the Save dialog")

    def choose_type(self, dialog, index):
        press(*centre(dialog[FILE_TYPE]["rect"]))
        kvtest.wait_until(lambda: kvtest.visible_windows("ComboLBox"), 5, "the type list dropped down")
        kvtest.key(*(["Down"] * index), "Return")
        kvtest.wait_until(lambda: controls()[FILE_TYPE]["text"] == TYPES[index], 5, f"the type {TYPES[index]}")

    def enter_name(self, dialog, text):
        press(*centre(dialog[FILE_NAME]["rect"]))
        kvtest.key("ctrl+a")
        kvtest.type_text(text, delay_ms=5)
        kvtest.key("Return")

    def save_as(self, text, type_index=0):
        dialog = self.open_dialog()
        if type_index:
            self.choose_type(dialog, type_index)
        self.enter_name(dialog, text)

    def wait_file(self, path):
        # The file appears whole: it is moved into place once written.
        kvtest.wait_until(lambda: os.path.exists(path), 15, f"{os.path.basename(path)} written")
        kvtest.wait_until(lambda: not controls(), 10, "the dialog closed")
        return Image.load(path)

    def answer_replace(self):
        prompt = kvtest.wait_until(lambda: (lambda found: YES in found and found)(controls()), 10,
                                   "the question whether to replace the file")
        press(*centre(prompt[YES]["rect"]))

    def expect_notice(self, *reasons):
        texts = kvtest.wait_message_box(15)
        joined = "\n".join(texts)
        self.assertIn("The image could not be saved.", joined)
        for reason in reasons:
            self.assertIn(reason, joined)
        kvtest.dismiss_message_box()
        return joined

    def test_saved_files_hold_the_capture_in_the_type_chosen(self):
        pattern = Image.pattern(*kvtest.screen_size())
        app = self.capture(pattern)
        # Zoomed by keyboard, so that the viewer shows something else than the file will hold.
        before = self.viewer_image()
        kvtest.key("ctrl+plus")
        kvtest.key("ctrl+KP_Add")
        kvtest.wait_until(lambda: self.viewer_image() != before, 5, "the viewer zoomed by the keys", interval=0.3)

        dialog = self.open_dialog()
        offered = [t for t in kvtest.dialog_texts() if DEFAULT_NAME.match(t)]
        self.assertEqual(1, len(offered), f"the name offered comes from the capture's time: {kvtest.dialog_texts()}")
        self.assertEqual(TYPES[0], dialog[FILE_TYPE]["text"], "PNG is the type offered")
        # Names are typed relative to the folder the dialog starts in (the working folder, before any
        # save), as a user would: the name field takes only what that folder leaves of the system's
        # path limit, and whole paths would be cut in a deep checkout.
        self.enter_name(dialog, "shot")
        png = self.wait_file(os.path.join(self.work, "shot.png"))
        self.assertEqual(pattern.size, png.size)
        self.assertIsNone(png.first_difference(pattern), "the PNG holds the screen pixel for pixel")

        # The dialog starts in that folder now, so a bare name lands there; the extension follows the
        # type whatever was typed.
        self.save_as("shot", type_index=1)
        jpeg = self.wait_file(os.path.join(self.work, "shot.jpg"))
        self.assertEqual(pattern.size, jpeg.size)
        with open(os.path.join(self.work, "shot.jpg"), "rb") as f:
            self.assertEqual(b"\xff\xd8", f.read(2))
        # A typed extension of one of the types chooses that type, whatever the type box shows.
        self.save_as("typed.bmp")
        name = "typed.bmp"
        bmp = self.wait_file(os.path.join(self.work, name))
        self.assertIsNone(bmp.first_difference(pattern), "the BMP holds the screen pixel for pixel")
        with open(os.path.join(self.work, name), "rb") as f:
            self.assertEqual(b"BM", f.read(2))

        # Nothing else was left in the folder: no temporary files.
        self.assertEqual(["imagedata.db", "root-pattern.png", "shot.jpg", "shot.png", name],
                         sorted(n for n in os.listdir(self.work) if n != "app.log"))

        # Ctrl+C copies the image too, at full size.
        kvtest.key("ctrl+c")
        copied = kvtest.wait_until(lambda: clipboard_image(self.work), 15, "an image on the clipboard", interval=0.3)
        self.assertEqual(pattern.size, copied.size)
        self.close(app)

    def test_refused_writes_leave_no_file_and_say_why(self):
        pattern = Image.pattern(*kvtest.screen_size())
        app = self.capture(pattern)
        locked = os.path.join(self.work, "locked")
        os.mkdir(locked)
        old = os.path.join(locked, "old.png")
        with open(old, "wb") as f:
            f.write(b"the old file")
        kvtest.make_immutable(self, locked)

        # A folder that takes no new file.
        self.save_as("locked\\new")
        self.expect_notice(windows_path(os.path.join(locked, "new.png")), "(0x80070005)")  # access denied
        # An old file in it, to be replaced: it stays as it was.
        # The dialog starts in the folder chosen last, here the locked one.
        self.save_as("old.png")
        self.answer_replace()
        self.expect_notice("(0x80070005)")
        self.assertEqual(["old.png"], os.listdir(locked))
        with open(old, "rb") as f:
            self.assertEqual(b"the old file", f.read())

        # A name the system keeps for a device.
        self.save_as("..\\CON")
        self.answer_replace()  # the device counts as a file that is there already
        self.expect_notice("CON.png", "(0x")
        self.assertNotIn("CON.png", os.listdir(self.work))

        # Nothing has changed for the next save.
        # The device's path lay in the working folder, so the dialog starts there again.
        self.save_as("fine")
        self.assertIsNone(self.wait_file(os.path.join(self.work, "fine.png")).first_difference(pattern))
        self.assertEqual(["fine.png", "imagedata.db", "locked", "root-pattern.png"],
                         sorted(n for n in os.listdir(self.work) if n != "app.log"))
        self.close(app)


    def test_the_last_folder_and_type_are_kept_across_runs_in_a_table_of_their_own(self):
        pattern = Image.pattern(*kvtest.screen_size())
        app = self.capture(pattern)
        db = os.path.join(self.work, "imagedata.db")
        tables = "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"
        self.assertEqual([("tbl_favorite",), ("tbl_hotkey",)], kvtest.query(db, tables), "no save, no other table")
        shots = os.path.join(self.work, "shots")
        os.mkdir(shots)
        # Typed relative to the folder the dialog starts in (the working folder before any save), so that
        # the name stays short whatever folder the tests run in: the field takes only what the start
        # folder leaves of the path limit.
        self.save_as("shots\\first", type_index=2)
        self.wait_file(os.path.join(shots, "first.bmp"))
        self.close(app)
        self.assertEqual([("save.folder", windows_path(shots)), ("save.type", "bmp")],
                         kvtest.query(db, "SELECT name, value FROM tbl_setting ORDER BY name"))

        # The next run starts there, with that type: a bare name becomes a BMP in that folder.
        app = self.capture(pattern)
        dialog = self.open_dialog()
        self.assertEqual(TYPES[2], dialog[FILE_TYPE]["text"])
        self.enter_name(dialog, "second")
        self.assertIsNone(self.wait_file(os.path.join(shots, "second.bmp")).first_difference(pattern))
        self.close(app)

        # Values that make no sense give the defaults: PNG, and the dialog's own folder.
        with sqlite3.connect(db) as raw:
            raw.execute("UPDATE tbl_setting SET value = CASE name WHEN 'save.type' THEN 'gif' ELSE ? END",
                        (windows_path(os.path.join(self.work, "gone")),))
        raw.close()
        app = self.capture(pattern)
        dialog = self.open_dialog()
        self.assertEqual(TYPES[0], dialog[FILE_TYPE]["text"])
        self.enter_name(dialog, "third")
        self.wait_file(os.path.join(self.work, "third.png"))
        self.close(app)

    def test_long_names_neither_end_the_process_nor_lose_the_capture(self):
        pattern = Image.pattern(*kvtest.screen_size())
        app = self.capture(pattern)
        for length in (259, 260, 300, 1000):
            self.save_as("a" * length)
            # The field takes what the folder leaves of the system's path limit; the name is saved cut there.
            found = kvtest.wait_until(lambda: not app.running() or [n for n in os.listdir(self.work)
                                                                    if n.startswith("aaa") and n.endswith(".png")],
                                      15, f"the save of a {length}-character name")
            self.assertTrue(app.running(), f"the process survived a {length}-character name: {app.log_tail()}")
            kvtest.wait_until(lambda: not controls(), 10, "the dialog closed")
            path = windows_path(os.path.join(self.work, found[0]))
            self.assertLess(len(path), 260, path)
            self.assertTrue(len(found[0]) < length + 4, found[0])
            self.assertIsNone(Image.load(os.path.join(self.work, found[0])).first_difference(pattern))
            os.remove(os.path.join(self.work, found[0]))
        # The capture is still there: Ctrl+C copies it whole.
        kvtest.key("ctrl+c")
        copied = kvtest.wait_until(lambda: clipboard_image(self.work), 15, "an image on the clipboard", interval=0.3)
        self.assertIsNone(copied.first_difference(pattern))
        self.close(app)

    def test_a_read_only_file_is_not_replaced(self):
        pattern = Image.pattern(*kvtest.screen_size())
        app = self.capture(pattern)
        old = os.path.join(self.work, "old.png")
        with open(old, "wb") as f:
            f.write(b"the old file")
        os.chmod(old, 0o444)
        self.addCleanup(os.chmod, old, 0o644)
        self.save_as("old.png")
        self.answer_replace()
        self.expect_notice(windows_path(old), "(0x80070005)")  # access denied
        with open(old, "rb") as f:
            self.assertEqual(b"the old file", f.read())
        self.assertEqual(0o444, os.stat(old).st_mode & 0o777)
        self.close(app)

    def test_a_killed_save_leaves_a_hidden_file_that_the_next_save_removes(self):
        pattern = Image.pattern(*kvtest.screen_size())
        app = self.capture(pattern)
        left = []
        for attempt in range(8):
            # A BMP of the screen is large enough to be caught while it is written.
            self.save_as(f"big{attempt}.bmp")
            deadline = time.monotonic() + 15
            while time.monotonic() < deadline and not left:
                names = os.listdir(self.work)
                # Killed once the image is being written into it.
                left = [n for n in names if TEMPORARY.match(n) and os.path.getsize(os.path.join(self.work, n))]
                if left:
                    os.killpg(app.proc.pid, 9)
                    break
                if f"big{attempt}.bmp" in names:
                    break
            if left:
                break
            kvtest.wait_until(lambda: not controls(), 10, "the dialog closed")
        self.assertTrue(left, "a save caught while its temporary file was written")
        app.proc.wait(timeout=20)
        leftover = os.path.join(self.work, left[0])
        attributes = kvtest.run(kvtest.wine_command("attrib", windows_path(leftover)), check=False)
        self.assertIn("H", attributes.split("Z:")[0], f"the temporary file is hidden: {attributes!r}")

        # Another program's file of a similar name stays.
        with open(os.path.join(self.work, "~kv-notes.tmp"), "w") as f:
            f.write("not Kestrava's")
        app = self.capture(pattern)
        self.save_as("after.png")
        self.wait_file(os.path.join(self.work, "after.png"))
        self.assertFalse(os.path.exists(leftover), "the next save in the folder removed the leftover")
        self.assertTrue(os.path.exists(os.path.join(self.work, "~kv-notes.tmp")))
        self.close(app)


class WheelAndReadout(AppSteps):
    def readout(self):
        """The right end of the tool strip, where the size and zoom are shown."""
        left, top, right, bottom = kvtest.child("KVToolWnd").rect
        return kvtest.screenshot().crop(right - 230, top + 1, 220, bottom - top - 2)

    def pointed_at(self, x, y):
        """(x, y) of the image point shown at the screen point, from the pattern's red and green bytes
        (the image coordinates modulo 256)."""
        r, g, _ = kvtest.pixel_on_screen(x, y)
        return r, g

    @staticmethod
    def near(expected, got):
        return all(min((e - v) % 256, (v - e) % 256) <= 2 for e, v in zip(expected, got))

    def assert_near(self, expected, got, what):
        for e, v in zip(expected, got):
            self.assertLessEqual(min((e - v) % 256, (v - e) % 256), 2, f"{what}: {got} instead of about {expected}")

    def test_the_wheel_keeps_the_point_under_the_pointer_and_the_strip_shows_size_and_zoom(self):
        pattern = Image.pattern(*kvtest.screen_size())
        kvtest.show_on_root(pattern, self.work)
        self.addCleanup(kvtest.clear_root)
        app = self.start()
        self.settle()
        blank = self.readout()
        self.assertEqual(blank.width * blank.height, blank.count_pixels((245, 245, 245)), "no readout without an image")
        self.click_tool(CAPTURE_FULL_SCREEN)
        self.assert_captured(pattern)
        at_100 = kvtest.wait_until(lambda: (lambda r: r != blank and r)(self.readout()), 5, "the readout shown")
        at_100.save_png(os.path.join(self.work, "readout-100.png"))

        # At 100 percent the viewer shows the image from its corner: the pointer is over image point (700, 300).
        vl, vt = kvtest.child("CImageViewerWnd").rect[:2]
        x, y = vl + 700, vt + 300
        kvtest.mouse_move(x, y)
        self.assert_near((700 % 256, 300 % 256), self.pointed_at(x, y), "before zooming")
        beside = self.pointed_at(x + 60, y)
        for direction, clicks, what in ((4, 8, "zoomed in to 140 %"), (5, 8, "zoomed back out to 100 %")):
            for _ in range(clicks):
                kvtest.run(["xdotool", "click", str(direction)])
                time.sleep(0.05)
            # The steps are taken in once the readout shows their end (and the resting picture has come).
            kvtest.wait_until(lambda: self.near((700 % 256, 300 % 256), self.pointed_at(x, y))
                              and (self.readout() != at_100) == (direction == 4)
                              and (direction == 5 or self.pointed_at(x + 60, y) != beside),
                              10, f"the viewer {what}", interval=0.2)
            self.assert_near((700 % 256, 300 % 256), self.pointed_at(x, y), what)
            if direction == 4:
                self.assertNotEqual(beside, self.pointed_at(x + 60, y), "the picture around the pointer grew")
                at_140 = self.readout()
                at_140.save_png(os.path.join(self.work, "readout-140.png"))
                self.assertNotEqual(at_100, at_140, "the readout follows the zoom")
        self.assertEqual(at_100, self.readout(), "back at 100 % the readout is as before")
        self.close(app)


if __name__ == "__main__":
    kvtest.main()
