"""Favorites with the real kestrava.exe, real X input and an independent image decoder.

Blobs are checked against ImageMagick in both directions: rows written by ImageMagick (a BMP without
its 14-byte file header) are listed and opened by the application, and an image blob the application
wrote, with a file header put in front of it, decodes to the captured pixels.
"""

import os
import sqlite3
import struct

import kvtest
from kvtest import CAPTURE_FULL_SCREEN, FAVORITE, NEXT_PAGE, PREV_PAGE, Image, button, centre, child, press


def favorite_colour(number):
    """The colour of the seeded favorite `number` (kvtest.seed_database)."""
    return kvtest.RGB[kvtest.COLOURS[number % 12]]


def bmp_from_blob(blob):
    bits = struct.unpack_from("<H", blob, 14)[0]
    colours = 1 << bits if bits <= 8 else 0
    offset = 14 + 40 + 4 * colours
    return b"BM" + struct.pack("<IHHI", 14 + len(blob), 0, 0, offset) + blob


def decode_with_imagemagick(blob, work):
    path = os.path.join(work, "decoded.bmp")
    with open(path, "wb") as f:
        f.write(bmp_from_blob(blob))
    return Image.load(path)


class FavoritesPanel(kvtest.TestCase):
    def start(self):
        app = self.start_app(frame_class=None)
        kvtest.wait_ready()
        return app

    def list_rect(self):
        return child("CFavoriteList")

    def test_seeded_favorites_are_listed_newest_first_opened_and_paged(self):
        kvtest.seed_database(self.work, 12)
        app = self.start()
        lst = self.list_rect()
        count = 12

        def row():
            return kvtest.screenshot().crop(lst[0], lst[1], lst[2] - lst[0], 150)

        def previews(shown):
            """x of the left edge of every preview in the row (a run of 150 coloured pixels)."""
            lefts, start = [], None
            for x in range(shown.width + 1):
                coloured = x < shown.width and shown.pixel(x, 75) != (255, 255, 255)
                if coloured and start is None:
                    start = x
                elif not coloured and start is not None:
                    if x - start >= 100:
                        lefts.append(start)
                    start = None
            return lefts

        # Every favorite in view is drawn, whole: the list is as wide as a whole number of them.
        shown = kvtest.wait_until(lambda: (lambda r: len(previews(r)) >= 2 and r)(row()), 10, "the previews drawn")
        shown.save_png(os.path.join(self.work, "panel.png"))
        lefts = previews(shown)
        whole = len(lefts)
        self.assertLess(whole, count, "the test needs more favorites than the row shows")
        x0, pitch = lefts[0], lefts[1] - lefts[0]  # one item pitch (wider on scaled displays, where texts grow)

        # Newest first by the calendar: favorite 11 (2015-10-6, olive) is leftmost, then 10 (navy).
        first = shown.pixel(x0 + 75, 75)
        self.assertEqual(first, kvtest.RGB["olive"], "the newest favorite (2015-10-6) comes first")
        self.assertEqual(kvtest.RGB["navy"], shown.pixel(x0 + 75 + pitch, 75))

        # Click it: the viewer shows its image, it carries the lilac frame (also while the pointer is
        # over the next one) and the favorite button is disabled: it is stored already.
        press(lst[0] + x0 + 75, lst[1] + 75)
        kvtest.wait_until(lambda: kvtest.has_image() and kvtest.viewer_image().count_pixels(kvtest.RGB["olive"]) > 100,
                          10, "the opened favorite in the viewer")
        kvtest.mouse_move(lst[0] + x0 + 75 + pitch - 20, lst[1] + 75)  # hover the next one
        kvtest.wait_until(lambda: kvtest.screenshot().pixel(lst[0] + x0 + 1, lst[1] + 75) == kvtest.LILAC, 10,
                          "the lilac frame around the opened favorite")
        kvtest.screenshot(os.path.join(self.work, "panel-hover-current.png"))
        self.assertFalse(button(FAVORITE).enabled, "an opened favorite cannot be added again")

        # Paging by whole rows: each press shows the page it should, the last one ends with the oldest
        # favorite at the right edge, a press there leaves it (the press back shows the page before), and
        # prev comes back to the start. A page is told by its first favorite's colour.
        def first_in_row():
            return row().pixel(x0 + 75, 75)

        def expect_page(index, what):
            colour = favorite_colour(count - 1 - index)
            kvtest.wait_until(lambda: first_in_row() == colour, 10, f"{what}: favorite {count - 1 - index} first",
                              interval=0.1)

        last = count - whole
        page = 0
        while page < last:
            press(*centre(button(NEXT_PAGE)))
            page = min(page + whole, last)
            expect_page(page, "next")
        press(*centre(button(NEXT_PAGE)))
        press(*centre(button(PREV_PAGE)))
        page = max(last - whole, 0)
        expect_page(page, "stops at the last page: next there, then prev")
        while page > 0:
            press(*centre(button(PREV_PAGE)))
            page = max(page - whole, 0)
            expect_page(page, "prev")
        self.assertEqual(first, first_in_row())

    def test_capture_add_restart_open(self):
        pattern = Image.pattern(*kvtest.screen_size())
        kvtest.show_on_root(pattern, self.work)
        app = self.start()
        press(*centre(button(CAPTURE_FULL_SCREEN)))
        kvtest.wait_until(kvtest.favorite_enabled, 10, "the favorite button enabled")
        press(*centre(button(FAVORITE)))
        kvtest.wait_until(kvtest.dialog_shown, 10, "the name dialog")
        dialog = kvtest.top_window(kvtest.DIALOG_CLASS)
        # Into the edit field (dialog units 11 to 25 of 50 in height): the hint goes once the dialog takes
        # clicks, that is once its modal loop runs.
        field = (dialog.left + (dialog.right - dialog.left) // 2, dialog.top + (dialog.bottom - dialog.top) * 18 // 50)

        def field_emptied():
            press(*field)
            return kvtest.dialog_field_text() == ""
        kvtest.wait_until(field_emptied, 10, "the hint gone from the clicked field", interval=0.3)
        kvtest.type_text("harbour")
        kvtest.wait_until(lambda: kvtest.dialog_field_text() == "harbour", 10, "the typed name in the field")
        # Away with Tab and back with a click: what was typed stays, and typing goes on after it. (The
        # click lands beside the first one, past the text as well, so as not to make a double-click of
        # the two.)
        kvtest.key("Tab")
        press(field[0] + 20, field[1])
        kvtest.type_text(" bay")
        kvtest.wait_until(lambda: kvtest.dialog_field_text() == "harbour bay", 10, "the name typed on after it")
        kvtest.key("Return")
        kvtest.wait_until(kvtest.no_dialog, 10, "the dialog closed")
        # The button is disabled right after the dialog has ended, before the favorite is stored.
        kvtest.wait_until(lambda: not kvtest.favorite_enabled(), 10, "the favorite button disabled")

        def stored_rows():
            db = sqlite3.connect(os.path.join(self.work, "imagedata.db"), timeout=10)
            try:
                return db.execute("SELECT name, imagecx, imagecy, length(image), length(previewimage), image "
                                  "FROM tbl_favorite").fetchall()
            finally:
                db.close()
        rows = kvtest.wait_until(stored_rows, 15, "the favorite row")
        self.assertEqual(1, len(rows))
        name, cx, cy, image_length, preview_length, image = rows[0]
        width, height = kvtest.screen_size()
        self.assertEqual(("harbour bay", width, height), (name, cx, cy))
        self.assertEqual(40 + width * 4 * height, image_length)
        self.assertEqual(90040, preview_length)
        decoded = decode_with_imagemagick(image, self.work)
        self.assertIsNone(decoded.first_difference(pattern), "ImageMagick reads the captured pixels")

        lst = self.list_rect()
        # The first item's preview stands in the middle of the item, which is wider on scaled displays.
        def preview_left():
            row = kvtest.screenshot().crop(lst[0], lst[1] + 75, lst[2] - lst[0], 1)
            return next((lst[0] + x for x in range(row.width) if row.pixel(x, 0) != (255, 255, 255)), None)
        left = kvtest.wait_until(preview_left, 10, "the preview shown in the list")
        middle = left + 75
        spacing = 2 * (left - lst[0]) + 150

        # Restart in the same folder: listed again; a click opens it and frames it in lilac.
        app.kill()
        app = self.start()
        lst = self.list_rect()
        press(middle, lst[1] + 75)
        kvtest.wait_until(kvtest.has_image, 10, "the favorite opened")
        kvtest.mouse_move(5, 5)

        def framed():
            shot = kvtest.screenshot()
            return [x for x in range(lst[0], lst[0] + spacing) if shot.pixel(x, lst[1] + 75) == kvtest.LILAC]
        kvtest.wait_until(framed, 10, "the opened favorite carrying the lilac frame")
        self.assertFalse(kvtest.favorite_enabled(), "an opened favorite cannot be added again")

        # A new capture clears the frame.
        press(*centre(button(CAPTURE_FULL_SCREEN)))
        kvtest.wait_until(kvtest.favorite_enabled, 10, "the favorite button enabled")
        kvtest.mouse_move(5, 5)
        kvtest.wait_until(lambda: not framed(), 10, "the lilac frame gone after a new capture")


    def test_name_typed_as_the_dialog_opens_is_stored_exactly(self):
        """Ctrl+D, type, Enter: every key goes into the name, none to Ok or the main window; Enter at
        once keeps the hint. Read back with the sqlite3 tool."""
        db = os.path.join(self.work, "imagedata.db")
        app = self.start()
        frame = kvtest.find_win_window(cls=kvtest.FRAME_CLASS)
        for typed, expected in (("Alpha & Beta", "Alpha & Beta"), (None, "Input favorite name here")):
            press(*centre(button(CAPTURE_FULL_SCREEN)))
            kvtest.wait_until(kvtest.favorite_enabled, 20, "the favorite button enabled after a capture")
            kvtest.activate(frame.xid)
            kvtest.key("ctrl+d")
            kvtest.wait_until(kvtest.dialog_shown, 10, "the name dialog shown")
            self.assertEqual("Input favorite name here", kvtest.dialog_texts()[-1], "the field opens with the hint")
            kvtest.screenshot(os.path.join(self.work, f"name-dialog-{expected[:5]}.png"))
            if typed:
                kvtest.type_text(typed, delay_ms=30)
                # Typed over in the field itself: nothing pressed Ok meanwhile.
                kvtest.wait_until(lambda: kvtest.dialog_texts()[-1:] == [typed], 10, "the typed name in the field")
            kvtest.key("Return")
            kvtest.wait_until(kvtest.no_dialog, 10, "the dialog closed by Enter")
            kvtest.wait_until(lambda: not kvtest.favorite_enabled(), 20, "the favorite stored")
            stored = kvtest.run(["sqlite3", "-cmd", ".timeout 10000", db,
                                 "SELECT name FROM tbl_favorite ORDER BY id DESC LIMIT 1;"]).strip()
            self.assertEqual(expected, stored)
            self.assertTrue(kvtest.no_dialog(), "no dialog or message after the name")
        kvtest.close_app(app, self)


if __name__ == "__main__":
    kvtest.main()
