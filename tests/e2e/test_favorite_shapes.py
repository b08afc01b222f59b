"""Shapes kept beside a favorite's original, with the real kestrava.exe and real X input, checked in the
file with the sqlite3 tool: an edited capture added to the favorites, the application restarted, the
favorite reopened with its shapes live (one moved with the mouse), the change saved by the favorite
command, the described tables and the original's bytes untouched; the shapes' table made only with the
first edited favorite; deleting the favorite takes its shapes along; shapes of a newer version and
damaged ones open the original with a notice and leave the file as it was."""

import os
import random

import kvtest
from kvtest import CAPTURE_FULL_SCREEN, FAVORITE, Image, centre, press

SAVE_CHANGES = "Save changes to favorite (Ctrl+D)"
RED = (0xE0, 0x20, 0x20)  # the editor's first colour: strokes and solid redactions
CREATE_FAVORITES = ("CREATE TABLE tbl_favorite(id INTEGER PRIMARY KEY, name TEXT, time TEXT, image BLOB, "
                    "previewimage BLOB, imagecx INT2, imagecy INT2)")
CREATE_HOTKEYS = ("CREATE TABLE tbl_hotkey(id INTEGER PRIMARY KEY, hotkeyid INTEGER, enablehotkey INTEGER, "
                  "ctrl INTEGER, shift INTEGER, alt INTEGER, windows INTEGER, key INTEGER )")
CREATE_MARKUP = "CREATE TABLE tbl_markup(favorite INTEGER PRIMARY KEY, format INTEGER, shapes BLOB, redactions INTEGER)"
# In image pixels: a box outline, and a solid redaction, as dragged from corner to corner. A drag from
# the pixel (x0, y0) to (x1, y1) redacts the pixels x0 + 1 .. x1 by y0 + 1 .. y1.
BOX = (300, 100, 700, 400)
REDACTION = (800, 150, 1400, 550)
REDACTED = (801, 151)


def random_pattern(seed=26):
    width, height = kvtest.screen_size()
    return Image(width, height, random.Random(seed).randbytes(width * height * 3))


def is_red(image, x, y):
    return image.pixel(x, y) == RED


def find_red_box(image, width, height):
    """The top-left corner of the first solid red area at least width x height in the image, or None."""
    row_run = bytes(RED) * width
    for y in range(image.height - height + 1):
        line = image.data[y * image.width * 3:(y + 1) * image.width * 3]
        at = line.find(row_run)
        while at >= 0:
            if at % 3 == 0:
                x = at // 3
                if all(is_red(image, x, y + dy) and is_red(image, x + width - 1, y + dy) for dy in range(height)):
                    return x, y
            at = line.find(row_run, at + 1)
    return None


class FavoriteShapes(kvtest.EditorSteps):
    def setUp(self):
        super().setUp()
        self.db = os.path.join(self.work, "imagedata.db")

    # --- steps ---

    def sql(self, statement):
        return kvtest.sqlite_tool(self.db, statement)

    def start_maximized(self):
        app = self.start()
        if not kvtest.frame().maximized:
            press(*centre(kvtest.maximize_button()))
            kvtest.wait_until(lambda: kvtest.frame().maximized, 10, "the frame maximized")
        self.settle()
        return app

    def capture(self, pattern):
        self.click_tool(CAPTURE_FULL_SCREEN)
        self.assert_captured(pattern)

    def draw_box_and_redaction(self):
        self.drag_shape("r", BOX)
        self.drag_shape("x", REDACTION)
        kvtest.park_mouse()
        shown = self.viewer_image()
        self.assertTrue(is_red(shown, REDACTION[0] + 10, REDACTION[1] + 10), "the redaction drawn")

    def add_favorite(self, name):
        kvtest.name_favorite(name)
        kvtest.wait_until(kvtest.no_dialog, 10, "the name dialog closed")
        kvtest.wait_until(lambda: not kvtest.favorite_enabled(), 15, "the favorite stored")

    def item_centre(self, index=0):
        lst = kvtest.child("CFavoriteList")
        spacing = 193
        return lst[0] + index * spacing + spacing // 2, lst[1] + 75

    def open_first_favorite(self):
        press(*self.item_centre())
        kvtest.wait_until(kvtest.has_image, 10, "the favorite opened")
        kvtest.park_mouse()

    def image_hash(self):
        return self.sql("SELECT hex(sha3(image)) FROM tbl_favorite;")

    def file_bytes(self):
        with open(self.db, "rb") as f:
            return f.read()

    def assert_described_tables(self):
        self.assertEqual(CREATE_FAVORITES + "\n" + CREATE_HOTKEYS,
                         self.sql("SELECT sql FROM sqlite_master WHERE name IN ('tbl_favorite', 'tbl_hotkey') "
                                  "ORDER BY name;"))
        self.assertEqual("ok", self.sql("PRAGMA integrity_check;"))

    # --- tests ---

    def test_edited_favorite_reopens_with_live_shapes_saves_a_move_and_deletes_them(self):
        pattern = random_pattern()
        kvtest.show_on_root(pattern, self.work)
        self.addCleanup(kvtest.clear_root)
        app = self.start_maximized()
        self.capture(pattern)
        self.enter_edit_mode()
        self.draw_box_and_redaction()
        self.add_favorite("marked")
        kvtest.wait_until(lambda: kvtest.find_child(text="Apply redactions to the stored original"), 10,
                          "the editing strip offering to apply the redactions of the favorite just added")

        # The original's pixels as the image, the shapes beside them, in one row each.
        self.assertEqual("1", self.sql("SELECT count(*) FROM tbl_favorite;"))
        self.assertEqual("1|1|1", self.sql("SELECT favorite, format, redactions FROM tbl_markup;"))
        stored = kvtest.query(self.db, "SELECT image FROM tbl_favorite")[0][0]
        width, height = pattern.size
        # 32-bit rows, bottom-up, blue green red: the pixel under the redaction is the pattern's own.
        x, y = REDACTION[0] + 20, REDACTION[1] + 20
        offset = 40 + ((height - 1 - y) * width + x) * 4
        self.assertEqual(pattern.pixel(x, y), tuple(reversed(stored[offset:offset + 3])), "the original is stored")
        original_hash = self.image_hash()
        self.assert_described_tables()
        self.close(app)

        # Restarted: the favorite opens with its shapes, which the select tool moves.
        app = self.start()
        self.open_first_favorite()
        self.assertFalse(kvtest.favorite_enabled(), "an unchanged favorite has nothing to save")
        self.enter_edit_mode()
        shown = kvtest.wait_until(lambda: (lambda s: s if find_red_box(s, 200, 100) else None)(self.viewer_image()),
                                  10, "the stored redaction shown on the reopened favorite")
        self.assertEqual(REDACTED, find_red_box(shown, 200, 100), "the redaction where it was drawn, at 100 %")
        # Sampled away from the handles a selected box shows at its corners and the middles of its edges.
        self.assertTrue(is_red(shown, BOX[0], 200), "the box's left edge shown")
        kvtest.screenshot(os.path.join(self.work, "reopened.png"))
        kvtest.key("v")
        kvtest.drag(*self.at(BOX[0], 250), *self.at(BOX[0] + 100, 300), steps=8)
        kvtest.park_mouse()
        kvtest.screenshot(os.path.join(self.work, "moved.png"))
        moved = kvtest.wait_until(lambda: (lambda s: s if is_red(s, BOX[0] + 100, 250) else None)(self.viewer_image()),
                                  10, "the box moved by the mouse")
        self.assertFalse(is_red(moved, BOX[0], 200), "the box's old edge gone")
        save = kvtest.wait_until(lambda: kvtest.find_child(text=SAVE_CHANGES), 10, "the favorite button saying it saves")
        self.assertTrue(save.enabled, "the changed shapes may be saved")
        shapes_before = self.sql("SELECT hex(sha3(shapes)) FROM tbl_markup;")
        preview_before = self.sql("SELECT hex(sha3(previewimage)) FROM tbl_favorite;")
        kvtest.key("ctrl+d")
        kvtest.wait_until(lambda: self.sql("SELECT hex(sha3(shapes)) FROM tbl_markup;") != shapes_before, 10,
                          "the moved shapes stored")
        kvtest.wait_until(lambda: not kvtest.favorite_enabled(), 10, "nothing left to save, as the button says")
        self.assertIsNone(kvtest.find_child(text=SAVE_CHANGES))
        self.assertNotEqual(preview_before, self.sql("SELECT hex(sha3(previewimage)) FROM tbl_favorite;"),
                            "the preview made anew")
        self.assertEqual(original_hash, self.image_hash(), "the original's blob is never rewritten")
        self.assertEqual("1|1", self.sql("SELECT count(*), sum(redactions) FROM tbl_markup;"))
        self.assert_described_tables()

        # Deleting the favorite takes its shapes along.
        kvtest.mouse_move(*self.item_centre())
        kvtest.click(*self.item_centre(), button=3)
        kvtest.wait_until(lambda: kvtest.visible_windows("#32768"), 10, "the context menu")
        kvtest.screenshot(os.path.join(self.work, "menu.png"))
        kvtest.key("d")
        kvtest.wait_until(lambda: kvtest.probe("window", "#32770").strip(), 10, "the question")
        kvtest.wait_dialog_focused()
        kvtest.key("y")
        kvtest.wait_until(lambda: self.sql("SELECT count(*) FROM tbl_favorite;") == "0", 10, "the favorite deleted")
        self.assertEqual("0", self.sql("SELECT count(*) FROM tbl_markup;"))
        self.assert_described_tables()
        # The document forgot it: it may be added again.
        kvtest.wait_until(kvtest.favorite_enabled, 10, "the document no favorite any more")
        self.close(app)

    def test_the_shapes_table_comes_with_the_first_edited_favorite(self):
        pattern = random_pattern(3)
        kvtest.show_on_root(pattern, self.work)
        self.addCleanup(kvtest.clear_root)
        app = self.start_maximized()
        self.capture(pattern)
        self.add_favorite("plain")
        schema = "SELECT type, name FROM sqlite_master ORDER BY name;"
        self.assertEqual("table|tbl_favorite\ntable|tbl_hotkey", self.sql(schema), "a plain favorite adds no table")
        self.capture(pattern)
        self.enter_edit_mode()
        self.drag_shape("r", BOX)
        kvtest.park_mouse()
        self.add_favorite("edited")
        self.assertEqual("table|tbl_favorite\ntable|tbl_hotkey\ntable|tbl_markup", self.sql(schema))
        self.assertEqual(CREATE_MARKUP, self.sql("SELECT sql FROM sqlite_master WHERE name = 'tbl_markup';"))
        self.assertEqual("edited|0", self.sql("SELECT name, redactions FROM tbl_favorite JOIN tbl_markup "
                                              "ON favorite = id;"))
        self.assert_described_tables()
        self.close(app)

    def test_newer_and_damaged_shapes_open_the_original_with_a_notice_and_leave_the_file(self):
        pattern = random_pattern(5)
        kvtest.show_on_root(pattern, self.work)
        self.addCleanup(kvtest.clear_root)
        app = self.start_maximized()
        self.capture(pattern)
        self.enter_edit_mode()
        self.draw_box_and_redaction()
        self.add_favorite("marked")
        self.close(app)
        kvtest.clear_root()
        cases = (
            ("newer", "UPDATE tbl_markup SET format = 99;", "made by a newer version of Kestrava", False),
            ("damaged", "UPDATE tbl_markup SET format = 1, shapes = X'00ff13370badf00d';", "could not be read", True),
        )
        for name, change, says, saves_drawing in cases:
            with self.subTest(name):
                self.sql(change)
                before = self.file_bytes()
                app = self.start()
                press(*self.item_centre())
                texts = kvtest.wait_message_box()
                kvtest.screenshot(os.path.join(self.work, f"notice-{name}.png"))
                self.assertTrue(any(says in text for text in texts), texts)
                kvtest.dismiss_message_box()
                kvtest.park_mouse()
                # The original image, without the marks.
                shown = self.viewer_image()
                self.assertEqual(pattern.crop(0, 0, *self.viewer().size), shown, "the original shown")
                self.assertFalse(kvtest.favorite_enabled())
                # Drawing over shapes of a newer version never offers to save over them.
                self.enter_edit_mode()
                self.drag_shape("r", BOX)
                kvtest.park_mouse()
                kvtest.wait_until(lambda: is_red(self.viewer_image(), BOX[0], 200), 10, "a new box drawn")
                self.assertEqual(saves_drawing, kvtest.find_child(text=SAVE_CHANGES) is not None, name)
                self.assertEqual(before, self.file_bytes(), "nothing written to the file")
                app.kill()


if __name__ == "__main__":
    kvtest.main()
