"""Saving the current image to a file through the system's real Save dialog, driven with real X input,
and the files read back by ImageMagick: PNG and BMP hold the captured screen pixel for pixel whatever
the viewer's zoom, JPEG has its size, the extension follows the type chosen, and the dialog starts in
the folder used last. Writes that the system refuses leave no file, keep an old one as it was and
tell the reason. Also the keyboard shortcuts and the size and zoom readout of the tool strip."""

import os
import re
import time

import kvtest
import kvfixtures as kv
from kvtest import Image
from appsteps import AppSteps, centre, children, controls, press
from test_clipboard import clipboard_image

FILE_NAME, FILE_TYPE = 1152, 1136  # the dialog's name field and type box
YES = 6
TYPES = ["PNG image (*.png)", "JPEG image (*.jpg)", "Bitmap image (*.bmp)"]
DEFAULT_NAME = re.compile(r"^Kestrava \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png$")


def windows_path(path):
    """The Unix path as Wine shows it on drive Z:."""
    return "Z:" + path.replace("/", "\\")


class SaveFile(AppSteps):
    def capture(self, pattern):
        kvtest.show_on_root(pattern, self.work)
        self.addCleanup(kvtest.clear_root)
        app = self.start()
        self.settle()
        self.click_tool("CCaptureFullScreenButton")
        self.assert_captured(pattern)
        return app

    def open_dialog(self):
        kvtest.key("ctrl+s")
        return kvtest.wait_until(lambda: (lambda found: FILE_NAME in found and found)(controls()), 15,
                                 "the Save dialog")

    def choose_type(self, dialog, index):
        press(*centre(dialog[FILE_TYPE]["rect"]))
        time.sleep(0.3)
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
        texts = kv.wait_message_box(15)
        joined = "\n".join(texts)
        self.assertIn("The image could not be saved.", joined)
        for reason in reasons:
            self.assertIn(reason, joined)
        kv.dismiss_message_box()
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
        offered = [t for t in kv.dialog_texts() if DEFAULT_NAME.match(t)]
        self.assertEqual(1, len(offered), f"the name offered comes from the capture's time: {kv.dialog_texts()}")
        self.assertEqual(TYPES[0], dialog[FILE_TYPE]["text"], "PNG is the type offered")
        self.enter_name(dialog, windows_path(os.path.join(self.work, "shot")))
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
        # A name typed with another type's extension still gets the BMP one (the dialog adds it: "other.png.bmp").
        self.save_as("other.png", type_index=2)
        name = kvtest.wait_until(lambda: [n for n in os.listdir(self.work) if n.startswith("other")], 15,
                                 "the BMP written")[0]
        self.assertTrue(name.endswith(".bmp"), name)
        bmp = self.wait_file(os.path.join(self.work, name))
        self.assertIsNone(bmp.first_difference(pattern), "the BMP holds the screen pixel for pixel")
        with open(os.path.join(self.work, name), "rb") as f:
            self.assertEqual(b"BM", f.read(2))

        # Nothing else was left in the folder: no temporary files.
        self.assertEqual(["imagedata.db", name, "root-pattern.png", "shot.jpg", "shot.png"],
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
        kv.make_immutable(self, locked)

        # A folder that takes no new file.
        self.save_as(windows_path(os.path.join(locked, "new")))
        self.expect_notice(windows_path(os.path.join(locked, "new.png")), "(0x80070005)")  # access denied
        # An old file in it, to be replaced: it stays as it was.
        self.save_as(windows_path(old))
        self.answer_replace()
        self.expect_notice("(0x80070005)")
        self.assertEqual(["old.png"], os.listdir(locked))
        with open(old, "rb") as f:
            self.assertEqual(b"the old file", f.read())

        # A name the system keeps for a device.
        self.save_as(windows_path(os.path.join(self.work, "CON")))
        self.answer_replace()  # the dialog finds the device there already
        self.expect_notice("CON.png", "(0x")
        self.assertNotIn("CON.png", os.listdir(self.work))

        # Nothing has changed for the next save.
        self.save_as(windows_path(os.path.join(self.work, "fine")))
        self.assertIsNone(self.wait_file(os.path.join(self.work, "fine.png")).first_difference(pattern))
        self.assertEqual(["fine.png", "imagedata.db", "locked", "root-pattern.png"],
                         sorted(n for n in os.listdir(self.work) if n != "app.log"))
        self.close(app)


class WheelAndReadout(AppSteps):
    def readout(self):
        """The right end of the tool strip, where the size and zoom are shown."""
        (left, top, right, bottom), _ = children()["KVToolWnd"]
        return kvtest.screenshot().crop(right - 230, top + 1, 220, bottom - top - 2)

    def pointed_at(self, x, y):
        """(x, y) of the image point shown at the screen point, from the pattern's red and green bytes
        (the image coordinates modulo 256)."""
        r, g, _ = kvtest.pixel_on_screen(x, y)
        return r, g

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
        self.click_tool("CCaptureFullScreenButton")
        self.assert_captured(pattern)
        at_100 = kvtest.wait_until(lambda: (lambda r: r != blank and r)(self.readout()), 5, "the readout shown")
        at_100.save_png(os.path.join(self.work, "readout-100.png"))

        # At 100 percent the viewer shows the image from its corner: the pointer is over image point (700, 300).
        (vl, vt, _, _), _ = children()["CImageViewerWnd"]
        x, y = vl + 700, vt + 300
        kvtest.mouse_move(x, y)
        time.sleep(0.3)
        self.assert_near((700 % 256, 300 % 256), self.pointed_at(x, y), "before zooming")
        beside = self.pointed_at(x + 60, y)
        for direction, clicks, what in ((4, 8, "zoomed in to 140 %"), (5, 8, "zoomed back out to 100 %")):
            for _ in range(clicks):
                kvtest.run(["xdotool", "click", str(direction)])
                time.sleep(0.05)
            time.sleep(0.6)  # the resting picture follows the steps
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
