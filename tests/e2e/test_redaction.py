"""Redactions hold in every output, with real X input on a capture of random pixels: the same box
pixelated twice (redact, save, undo, redact again, save) gives two different results, each of blocks
of many widths that no fixed grid fits; a solid box leaves exactly its colour on every pixel it covers
in the saved PNG, the clipboard's image and the image Paint gets, and the pixels around it as they
were. A screenshot of the editing strip with a pixelation is left in the work folder."""

import os
import random
import shutil

import kvtest
from kvtest import Image

SOLID = "Cover with a solid box"
PIXELATE = "Pixelate with random blocks"
BLOCKS = "Choose the block size"
PAINT = "Open in Paint"
RED = (0xE0, 0x20, 0x20)
# Blocks of 3/4 of its height, 225 px give or take a third: several to a row, and almost always two rows.
PIXELATED = (200, 150, 1700, 450)
SOLID_BOX = (250, 500, 640, 570)


class Redaction(kvtest.EditorSteps):
    def capture(self, pattern):
        return self.capture_maximized(pattern)

    def redact(self, box):
        """A drag of the redaction tool from client pixel to client pixel: it covers the image pixels
        from one past the first corner to the second, whole."""
        self.drag_shape("x", box)
        x0, y0, x1, y1 = box
        return x0 + 1, y0 + 1, x1 + 1, y1 + 1

    def save_png(self, name):
        return Image.load(super().save_png(name))

    def install_paint(self):
        """The Paint stand-in (tests/tools/MsPaintStandIn.cpp) where the system's Paint is looked for; it
        writes what it is given to mspaint-paste.bmp in Kestrava's working folder."""
        target = os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows", "system32", "mspaint.exe")
        saved = target + ".kvtest-saved"
        if os.path.exists(target):
            os.replace(target, saved)
        shutil.copy(os.path.join(kvtest.BUILD_DIR, "MsPaintStandIn.exe"), target)

        def restore():
            for window in kvtest.win_windows():
                if window.cls == "MsPaintApp":
                    kvtest.post_close(window.hwnd)
            kvtest.wait_until(lambda: not any(w.cls == "MsPaintApp" for w in kvtest.win_windows()), 15,
                              "the Paint stand-in closed")
            os.remove(target)
            if os.path.exists(saved):
                os.replace(saved, target)
        self.addCleanup(restore)

    def assert_solid(self, image, pattern, box, what):
        left, top, right, bottom = box
        covered = image.crop(left, top, right - left, bottom - top)
        self.assertEqual(covered.count_pixels(RED), covered.width * covered.height,
                         f"{what}: every covered pixel is the fill colour")
        # The ring of pixels just outside is the capture's, untouched.
        for x in range(left - 1, right + 1):
            for y in (top - 1, bottom):
                self.assertEqual(image.pixel(x, y), pattern.pixel(x, y), f"{what}: {x},{y} outside the box")
        for y in range(top, bottom):
            for x in (left - 1, right):
                self.assertEqual(image.pixel(x, y), pattern.pixel(x, y), f"{what}: {x},{y} outside the box")

    def block_cuts(self, image, box):
        """Per row of the box, the columns where a new block starts."""
        left, top, right, bottom = box
        rows = []
        for y in range(top, bottom):
            rows.append(tuple(x for x in range(left + 1, right) if image.pixel(x, y) != image.pixel(x - 1, y)))
        return rows

    def test_redactions_hold_in_every_output(self):
        width, height = kvtest.screen_size()
        pattern = Image(width, height, random.Random(26).randbytes(width * height * 3))
        app = self.capture(pattern)
        self.install_paint()
        self.enter_edit_mode()

        # Pixelated twice over the same box, each time a redaction of its own.
        kvtest.key("x")
        self.click_tool(PIXELATE)
        box = self.redact(PIXELATED)
        kvtest.screenshot(os.path.join(self.work, f"pixelated-strip-{kvtest.DPI}.png"))
        left, top, right, bottom = box
        exports = []
        band_edges = 0
        for attempt in range(2):
            if attempt:
                kvtest.key("ctrl+z")
                self.redact(PIXELATED)
            saved = self.save_png(f"pixelated-{attempt + 1}")
            part = saved.crop(left, top, right - left, bottom - top)
            # Around the box the capture is untouched; inside it no pixel is the capture's (but by chance).
            self.assertEqual(saved.pixel(left - 1, top - 1), pattern.pixel(left - 1, top - 1))
            self.assertEqual(saved.pixel(right, bottom), pattern.pixel(right, bottom))
            original = pattern.crop(left, top, right - left, bottom - top)
            kept = sum(1 for i in range(0, len(part.data), 3) if part.data[i:i + 3] == original.data[i:i + 3])
            self.assertLess(kept, 5, "pixels of the capture left under the pixelation")
            cuts = self.block_cuts(saved, box)
            # Blocks: in each row, runs of one colour at least 8 pixels wide.
            for row in cuts:
                edges = (left,) + row + (right,)
                self.assertGreaterEqual(min(b - a for a, b in zip(edges, edges[1:])), 8, row)
            # No fixed grid: blocks of several widths in a row, and each row of blocks cut in other
            # places than the one above it.
            first = (left,) + cuts[0] + (right,)
            widths = {b - a for a, b in zip(first[1:-1], first[2:-1])}
            self.assertGreater(len(widths), 2, f"the block widths of a row: {sorted(widths)}")
            for y in range(top + 1, bottom):
                if sum(1 for x in range(left, right, 3) if saved.pixel(x, y) != saved.pixel(x, y - 1)) > (right - left) // 6:
                    self.assertNotEqual(cuts[y - top - 1], cuts[y - top], f"the rows of blocks above and below {y}")
                    band_edges += 1
            exports.append((part, cuts[0]))
        self.assertNotEqual(exports[0][0], exports[1][0], "two pixelations of the same box differ")
        self.assertNotEqual(exports[0][1], exports[1][1], "and are cut in other places")
        self.assertGreater(band_edges, 0, "the box holds two rows of blocks")

        # The coarsest blocks for the redaction just made (still selected), from the strip's menu; undone,
        # the pixelation is the one before, pixel for pixel.
        self.click_tool(BLOCKS)
        kvtest.wait_until(lambda: kvtest.visible_windows(kvtest.MENU_CLASS), 10, "the menu of block sizes")
        kvtest.key("Up", "Return")
        kvtest.wait_until(lambda: not kvtest.visible_windows(kvtest.MENU_CLASS), 10, "the menu closed")
        kvtest.park_mouse()
        coarse = self.save_png("pixelated-coarse")
        row = (left,) + self.block_cuts(coarse, box)[0] + (right,)
        self.assertGreaterEqual(min(b - a for a, b in zip(row[1:-2], row[2:-1])), 256 - 256 // 3, row)
        kvtest.key("ctrl+z")
        again = self.save_png("pixelated-undone")
        self.assertEqual(again.crop(left, top, right - left, bottom - top), exports[1][0], "undone exactly")

        # Solid, over the capture elsewhere: the file, the clipboard and Paint.
        kvtest.key("ctrl+z")
        kvtest.key("x")
        self.click_tool(SOLID)
        box = self.redact(SOLID_BOX)
        self.assert_solid(self.save_png("solid"), pattern, box, "the saved file")
        kvtest.key("ctrl+c")
        copied = kvtest.wait_until(lambda: kvtest.clipboard_image(self.work), 15, "an image on the clipboard",
                                   interval=0.3)
        self.assert_solid(copied, pattern, box, "the clipboard's image")
        self.click_tool(PAINT)
        pasted = os.path.join(self.work, "mspaint-paste.txt")
        try:
            kvtest.wait_until(lambda: os.path.exists(pasted), 20, "the Paint stand-in's paste")
        except kvtest.HarnessError:
            # What the screen and the windows were when the paste did not come, for the report.
            kvtest.screenshot(os.path.join(self.work, "no-paste.png"))
            print("windows:", [(hex(w.hwnd), w.cls, w.visible) for w in kvtest.win_windows()],
                  "X focus:", kvtest.run(["xdotool", "getwindowfocus", "getwindowname"], check=False))
            raise
        self.assert_solid(Image.load(os.path.join(self.work, "mspaint-paste.bmp")), pattern, box, "Paint's image")
        kvtest.activate(app.frame.xid)
        self.close(app)


if __name__ == "__main__":
    kvtest.main()
