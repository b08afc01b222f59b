"""What a redaction leaves of the original, with the real kestrava.exe and real X input on a pattern of
random pixels: under a solid redaction every covered pixel of the favorite's stored preview, and of the
copy its menu makes, is the fill colour; Apply from the favorite's menu burns the redaction into the stored original, after which a run of
the original's pixels that lay only under the box is nowhere in imagedata.db nor in a journal beside it;
Apply in edit mode on the open favorite saves its unsaved shapes with it."""

import os
import random
import struct

import kvtest
from kvtest import Image, centre, press

APPLY = "Apply redactions to the stored original"
RED = (0xE0, 0x20, 0x20)  # the editor's first colour, a solid redaction's fill
# Dragged from pixel (800, 150) to (1400, 550), it covers the pixels [801, 1401) x [151, 551).
REDACTION_DRAG = (800, 150, 1400, 550)
REDACTION = (801, 151, 1401, 551)
BOX = (300, 100, 700, 400)
PREVIEW_SIDE = 150


def random_pattern(seed):
    width, height = kvtest.screen_size()
    return Image(width, height, random.Random(seed).randbytes(width * height * 3))


def blob_pixels(blob):
    """(width, height, pixel(x, y) -> (r, g, b)) of a stored 32-bit bitmap blob (its header, then rows)."""
    _, width, height, _, bits = struct.unpack_from("<IiiHH", blob)
    assert bits == 32, bits
    rows = abs(height)

    def pixel(x, y):
        row = rows - 1 - y if height > 0 else y
        i = 40 + (row * width + x) * 4
        return blob[i + 2], blob[i + 1], blob[i]
    return width, rows, pixel


def preview_pixels_inside(image_size, rect, margin=2):
    """The preview's pixels whose whole source area, widened by `margin` preview pixels, lies inside
    rect: the image fits the 150-pixel square, centred, its longer side scaled to 150."""
    width, height = image_size
    scale = PREVIEW_SIDE / max(width, height)
    shown_w, shown_h = int(width * scale), int(height * scale)
    x0, y0 = (PREVIEW_SIDE - shown_w) // 2, (PREVIEW_SIDE - shown_h) // 2
    per_x, per_y = width / shown_w, height / shown_h
    left, top, right, bottom = rect
    inside = []
    for py in range(y0, y0 + shown_h):
        for px in range(x0, x0 + shown_w):
            sx0, sx1 = (px - x0 - margin) * per_x, (px - x0 + 1 + margin) * per_x
            sy0, sy1 = (py - y0 - margin) * per_y, (py - y0 + 1 + margin) * per_y
            if sx0 >= left and sx1 <= right and sy0 >= top and sy1 <= bottom:
                inside.append((px, py))
    return inside


class RedactionLeaks(kvtest.EditorSteps):
    def setUp(self):
        super().setUp()
        self.db = os.path.join(self.work, "imagedata.db")

    def sql(self, statement):
        return kvtest.sqlite_tool(self.db, statement)

    def stored(self, column):
        return kvtest.query(self.db, f"SELECT {column} FROM tbl_favorite")[0][0]

    def file_bytes(self):
        """Every file of the database: the file itself and any journal beside it."""
        found = {}
        for name in os.listdir(self.work):
            if name.startswith("imagedata.db"):
                with open(os.path.join(self.work, name), "rb") as f:
                    found[name] = f.read()
        return found

    def capture_redacted_favorite(self, pattern):
        """A capture of the pattern with a solid redaction over REDACTION, added to the favorites."""
        app = self.capture_maximized(pattern)
        self.enter_edit_mode()
        self.drag_shape("x", REDACTION_DRAG)
        kvtest.name_favorite("secret")
        kvtest.wait_until(kvtest.no_dialog, 10, "the name dialog closed")
        kvtest.wait_until(lambda: self.sql("SELECT redactions FROM tbl_markup;") == "1", 15, "the favorite stored")
        return app

    def favorite_menu(self, letter, shot=None):
        """The first favorite's context menu, by a right click, and its command with the underlined letter."""
        lst = kvtest.child("CFavoriteList")
        item = (lst[0] + 193 // 2, lst[1] + 75)
        kvtest.mouse_move(*item)
        kvtest.click(*item, button=3)
        kvtest.wait_until(lambda: kvtest.visible_windows("#32768"), 10, "the context menu")
        if shot:
            kvtest.screenshot(os.path.join(self.work, shot))
        kvtest.key(letter)
        kvtest.wait_until(lambda: not kvtest.visible_windows("#32768"), 10, "the menu closed")

    def answer_apply(self, unsaved_too):
        texts = kvtest.wait_until(lambda: (lambda t: t if any("cannot be recovered" in s for s in t) else None)(
            kvtest.dialog_texts()), 10, "the question before applying")
        kvtest.screenshot(os.path.join(self.work, "apply-question.png"))
        self.assertEqual(unsaved_too, any("changes you made to the marks are saved" in s for s in texts), texts)
        kvtest.wait_dialog_focused()
        kvtest.key("y")

    def assert_burnt(self, before_hash):
        kvtest.wait_until(lambda: self.sql("SELECT hex(sha3(image)) FROM tbl_favorite;") != before_hash, 15,
                          "the stored original replaced")
        width, height, pixel = blob_pixels(self.stored("image"))
        left, top, right, bottom = REDACTION
        for y in range(top, bottom, 7):
            for x in range(left, right, 5):
                self.assertEqual(RED, pixel(x, y), (x, y))
        self.assertNotEqual(RED, pixel(left - 1, top + 10), "only the box is burnt in")
        self.assertEqual("0", self.sql("SELECT count(*) FROM tbl_markup WHERE redactions > 0;"))
        self.assertEqual("ok", self.sql("PRAGMA integrity_check;"))

    def test_preview_holds_only_the_fill_and_apply_leaves_no_original_pixel_in_the_file(self):
        pattern = random_pattern(11)
        app = self.capture_redacted_favorite(pattern)

        # The stored preview: every pixel whose source lies under the box is exactly the fill colour.
        width, height, preview = blob_pixels(self.stored("previewimage"))
        self.assertEqual((PREVIEW_SIDE, PREVIEW_SIDE), (width, height))
        inside = preview_pixels_inside(pattern.size, REDACTION)
        self.assertGreater(len(inside), 500, "the test's box covers a fair part of the preview")
        self.assertEqual([], [p for p in inside if preview(*p) != RED][:5], "the preview shows only the fill")

        # A run of 16 original pixels that lay only under the box: found once in the stored image.
        original = self.stored("image")
        image_width, image_height, _ = blob_pixels(original)
        x, y = REDACTION[0] + 100, REDACTION[1] + 150
        offset = 40 + ((image_height - 1 - y) * image_width + x) * 4
        run = original[offset:offset + 64]
        self.assertEqual(1, original.count(run), "the run is distinctive")
        self.close(app)
        self.assertIn(run, self.file_bytes()["imagedata.db"], "the original's pixels are in the file before")
        before_hash = self.sql("SELECT hex(sha3(image)) FROM tbl_favorite;")

        # The favorite's own Copy hands on the flattened image: the box is the fill alone there too.
        kvtest.own_clipboard_with_text(self)
        app = self.start()
        self.favorite_menu("c")
        copied = kvtest.wait_until(lambda: kvtest.clipboard_image(self.work), 15, "the favorite's copy on the clipboard",
                                   interval=0.3)
        self.assertEqual(pattern.size, copied.size)
        left, top, right, bottom = REDACTION
        covered = [(x, y) for y in range(top, bottom) for x in range(left, right) if copied.pixel(x, y) != RED]
        self.assertEqual([], covered[:5], "every covered pixel of the copy is the fill colour")
        self.assertEqual(pattern.pixel(left - 1, top), copied.pixel(left - 1, top), "the rest is the original")

        # Apply from the favorite's menu, the favorite not open.
        self.favorite_menu("e", shot="menu-apply.png")
        self.answer_apply(unsaved_too=False)
        self.assert_burnt(before_hash)
        self.close(app)
        for name, data in self.file_bytes().items():
            self.assertNotIn(run, data, f"no original pixel under the box left in {name}")

    def test_apply_in_edit_mode_burns_the_open_favorite_and_saves_its_changed_shapes(self):
        pattern = random_pattern(12)
        app = self.capture_redacted_favorite(pattern)
        before_hash = self.sql("SELECT hex(sha3(image)) FROM tbl_favorite;")
        # The document is the favorite now: a box drawn is a change not yet saved.
        self.drag_shape("r", BOX)
        kvtest.wait_until(lambda: kvtest.find_child(text="Save changes to favorite (Ctrl+D)"), 10,
                          "the box a change to save")
        apply = kvtest.find_child(text=APPLY)
        self.assertTrue(apply.enabled, "Apply is offered for the open favorite's redaction")
        press(*centre(apply))
        self.answer_apply(unsaved_too=True)
        self.assert_burnt(before_hash)
        self.assertEqual("1|0", self.sql("SELECT count(*), sum(redactions) FROM tbl_markup;"), "the box stored")
        # The redaction is part of the pixels now: nothing left to apply or to save.
        kvtest.wait_until(lambda: not kvtest.find_child(text=APPLY).enabled, 10, "nothing left to apply")
        self.assertFalse(kvtest.favorite_enabled(), "the shapes as stored")
        kvtest.screenshot(os.path.join(self.work, "applied-in-edit-mode.png"))
        self.close(app)


if __name__ == "__main__":
    kvtest.main()
