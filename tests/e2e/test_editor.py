"""The editor with real X input: an arrow, a box, a text "Hello 1" and three step numbers drawn on a
known pattern in edit mode, saved as PNG through the real Save dialog, and the file compared with the
same steps replayed by the product's own renderer in kvflatten.exe (tests/tools/kvflatten.cpp): identical.
The clipboard gets the same image. Undo and redo by keys and by buttons, checked on the screen; the same
document saved at 50 % and 200 % gives the same file; every tool's result, and the crop. Screenshots of edit mode are left in the work folder."""

import os
import time

import kvtest
from kvtest import EDIT, Image

UNDO = "Undo (Ctrl+Z)"
REDO = "Redo (Ctrl+Y)"
FLATTEN = os.path.join(kvtest.BUILD_DIR, "kvflatten.exe")


class Editor(kvtest.EditorSteps):
    def capture(self, pattern):
        return self.capture_maximized(pattern)

    def enter_edit_mode(self):
        super().enter_edit_mode()
        self.script = []

    def tool(self, letter):
        kvtest.key(letter.lower())
        self.script.append(f"tool {letter}")

    def drag(self, x0, y0, x1, y1):
        sx0, sy0 = self.at(x0, y0)
        sx1, sy1 = self.at(x1, y1)
        kvtest.drag(sx0, sy0, sx1, sy1, steps=8)
        self.script += [f"press {x0 + 0.5} {y0 + 0.5}", f"release {x1 + 0.5} {y1 + 0.5}"]

    def click(self, x, y):
        kvtest.mouse_move(*self.at(x + 3, y + 3))
        kvtest.click(*self.at(x, y))
        self.script += [f"press {x + 0.5} {y + 0.5}", f"release {x + 0.5} {y + 0.5}"]

    def draw_markup(self):
        self.tool("A")
        self.drag(40, 60, 260, 170)
        self.tool("R")
        self.drag(300, 50, 520, 180)
        self.tool("T")
        self.click(60, 230)
        kvtest.type_text("Hello 1")
        self.script.append("type Hello 1")
        kvtest.key("Escape")
        self.script.append("escape")
        self.tool("N")
        for x in (330, 380, 430):
            self.click(x, 240)
        kvtest.park_mouse()

    def expected(self, pattern, name):
        """The replay of the script by the product's renderer, on the pattern."""
        source = os.path.join(self.work, name + "-in.png")
        pattern.save_png(source)
        bmp_in = os.path.join(self.work, name + "-in.bmp")
        kvtest.run(["convert", source, "BMP3:" + bmp_in])
        script = os.path.join(self.work, name + ".txt")
        with open(script, "w") as f:
            f.write("\n".join(self.script) + "\n")
        out = os.path.join(self.work, name + "-expected.bmp")
        kvtest.run(kvtest.wine_command(FLATTEN, "Z:" + bmp_in.replace("/", "\\"), "Z:" + script.replace("/", "\\"),
                                       "Z:" + out.replace("/", "\\")), timeout=60)
        return Image.load(out)

    def save_png(self, name):
        path = super().save_png(name)
        with open(path, "rb") as f:
            return f.read(), Image.load(path)

    def shot(self, name):
        kvtest.screenshot(os.path.join(self.work, name + ".png"))

    def test_marked_up_capture_saves_as_the_renderer_draws_it_at_every_zoom(self):
        pattern = Image.pattern(*kvtest.screen_size())
        app = self.capture(pattern)
        self.enter_edit_mode()
        self.draw_markup()
        self.shot(f"edit-mode-{kvtest.DPI}")
        drawn = self.viewer_image()
        self.assertNotEqual(drawn, pattern.crop(0, 0, drawn.width, drawn.height), "the shapes are on the screen")

        data, saved = self.save_png("marked")
        expected = self.expected(pattern, "marked")
        self.assertEqual(pattern.size, saved.size, "saved at the image's own size")
        self.assertIsNone(saved.first_difference(expected),
                          "the saved file is the product's flattened rendering of the same steps")
        # Pixels under the shapes changed, pixels away from them did not.
        self.assertNotEqual(saved.pixel(*self.step_centre(330)), pattern.pixel(*self.step_centre(330)))
        self.assertEqual(saved.pixel(900, 700), pattern.pixel(900, 700))
        # Copy hands on the same flattened image.
        kvtest.key("ctrl+c")
        copied = kvtest.wait_until(lambda: kvtest.clipboard_image(self.work), 15, "an image on the clipboard",
                                   interval=0.3)
        self.assertIsNone(copied.first_difference(expected), "the copy is the flattened image too")

        # The same document at 50 % and at 200 %: the same file.
        for keys, name in ((["ctrl+minus"] * 10, "half"), (["ctrl+plus"] * 30, "double")):
            before = self.viewer_image()
            for k in keys:
                kvtest.key(k)
            kvtest.wait_until(lambda: self.viewer_image() != before, 10, f"the view zoomed ({name})", interval=0.3)
            self.shot(f"zoom-{name}-{kvtest.DPI}")
            other, _ = self.save_png(name)
            self.assertEqual(data, other, f"the file saved at zoom {name} is the same")
        self.close(app)

    def step_centre(self, x):
        return x, 240

    def test_undo_and_redo_by_keys_and_buttons(self):
        pattern = Image.pattern(*kvtest.screen_size())
        app = self.capture(pattern)
        self.enter_edit_mode()
        self.assertFalse(kvtest.enabled(UNDO), "nothing to undo yet")
        self.draw_markup()
        # Escape drops the selection, which undo and redo do not bring back.
        kvtest.key("Escape")
        kvtest.wait_until(lambda: self.viewer_image() == self.viewer_image(), 5, "the screen settled")
        full = self.viewer_image()
        last_step = self.step_centre(430)

        def shown_at(point):
            return self.viewer_image().pixel(*point)

        untouched = pattern.pixel(*last_step)
        self.assertNotEqual(untouched, full.pixel(*last_step))
        kvtest.key("ctrl+z")
        kvtest.wait_until(lambda: shown_at(last_step) == untouched, 10, "the last step number undone by Ctrl+Z")
        kvtest.key("ctrl+y")
        kvtest.wait_until(lambda: self.viewer_image() == full, 10, "redone by Ctrl+Y, the screen as before")
        kvtest.key("ctrl+z")
        kvtest.wait_until(lambda: shown_at(last_step) == untouched, 10, "undone again")
        kvtest.key("ctrl+shift+z")
        kvtest.wait_until(lambda: self.viewer_image() == full, 10, "redone by Ctrl+Shift+Z")
        self.assertFalse(kvtest.enabled(REDO), "nothing left to redo")

        # The buttons: everything undone, step by step, gives the captured picture back; redo all the last.
        for _ in range(6):
            self.click_tool(UNDO)
        kvtest.park_mouse()
        kvtest.wait_until(lambda: self.viewer_image() == pattern.crop(0, 0, full.width, full.height), 10,
                          "every step undone by the button: the capture as it was")
        self.assertFalse(kvtest.enabled(UNDO))
        for _ in range(6):
            self.click_tool(REDO)
        kvtest.park_mouse()
        kvtest.wait_until(lambda: self.viewer_image() == full, 10, "every step redone by the button")
        # Leaving edit mode keeps the shapes on the picture.
        self.click_tool(EDIT)
        kvtest.park_mouse()
        kvtest.wait_until(lambda: not kvtest.find_child(text="Arrow (A)") or
                          kvtest.find_child(text="Arrow (A)").right == 0 or self.viewer().top < self.origin[1],
                          10, "the strip gone")
        self.shot(f"after-edit-mode-{kvtest.DPI}")
        self.close(app)

    def test_every_tool_and_the_crop(self):
        pattern = Image.pattern(*kvtest.screen_size())
        app = self.capture(pattern)
        self.enter_edit_mode()
        for letter, (x0, y0, x1, y1) in (("L", (30, 30, 200, 90)), ("O", (230, 30, 380, 130)),
                                         ("X", (600, 100, 700, 160)), ("A", (420, 200, 560, 320))):
            self.tool(letter)
            self.drag(x0, y0, x1, y1)
        # A stroke of the pen and one of the highlighter, through several moves.
        self.tool("P")
        x, y = self.at(40, 200)
        kvtest.mouse_move(x, y)
        kvtest.mouse_down()
        for dx, dy in ((30, 40), (60, 10), (90, 50), (120, 20), (150, 60)):
            kvtest.mouse_move(x + dx, y + dy)
            time.sleep(0.05)  # a hand's pace, so that each move arrives as a move
        kvtest.mouse_up()
        self.tool("H")
        self.drag(40, 330, 380, 330)
        # A wider, filled box, and the text size up.
        kvtest.key("bracketright", "bracketright", "bracketright")
        self.click_tool("Fill")
        self.tool("R")
        self.drag(430, 40, 560, 150)
        # The style applies to the selection too: the box is let go of before fill is turned off.
        kvtest.key("Escape")
        self.click_tool("Fill")
        self.click_tool("Larger text")
        self.tool("T")
        self.click(600, 220)
        kvtest.type_text("Two")
        kvtest.key("Return")
        kvtest.type_text("lines")
        kvtest.key("Escape")
        # The select tool shows the ellipse's handles.
        self.tool("V")
        kvtest.click(*self.at(230, 80))
        kvtest.park_mouse()
        self.shot(f"every-tool-{kvtest.DPI}")
        # The crop: the picture outside it dimmed, the saved file only what is inside.
        self.tool("C")
        self.drag(20, 20, 820, 520)
        kvtest.park_mouse()
        self.shot(f"crop-{kvtest.DPI}")
        _, saved = self.save_png("cropped")
        self.assertEqual((800, 500), saved.size, "the saved file is the crop")
        red = (0xE0, 0x20, 0x20)
        # The redaction covers whole pixels with its colour exactly (601..700 x 101..160 of the image).
        for ix, iy in ((601, 101), (700, 160), (650, 130)):
            self.assertEqual(red, saved.pixel(ix - 21, iy - 21), (ix, iy))
        self.assertNotEqual(red, saved.pixel(600 - 21, 130 - 21))
        self.assertNotEqual(red, saved.pixel(701 - 21, 130 - 21))
        # The highlighter is translucent: neither the picture nor its own colour.
        under = saved.pixel(200 - 21, 330 - 21)
        self.assertNotEqual(under, pattern.pixel(200, 330))
        self.assertNotEqual(under, (0xE0, 0x20, 0x20))
        # Undo takes the crop back: the whole image again.
        kvtest.key("ctrl+z")
        _, whole = self.save_png("uncropped")
        self.assertEqual(pattern.size, whole.size)
        self.close(app)


if __name__ == "__main__":
    kvtest.main()
