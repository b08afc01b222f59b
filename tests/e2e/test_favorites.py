"""Favorites with the real kestrava.exe, real X input and an independent image decoder.

Blobs are checked against ImageMagick in both directions: rows written by ImageMagick (a BMP without
its 14-byte file header) are listed and opened by the application, and an image blob the application
wrote, with a file header put in front of it, decodes to the captured pixels.
"""

import os
import sqlite3
import struct
import time

import kvfixtures as kv
import kvtest
from kvtest import Image
from kvfixtures import centre, child, children, press, probe

LILAC = (180, 122, 204)
# ImageMagick's names and their values, one per seeded favorite.
COLOURS = ["red", "orange", "gold", "green", "teal", "blue", "purple", "pink", "brown", "gray", "navy", "olive"]
RGB = {"red": (255, 0, 0), "orange": (255, 165, 0), "gold": (255, 215, 0), "green": (0, 128, 0),
       "teal": (0, 128, 128), "blue": (0, 0, 255), "purple": (128, 0, 128), "pink": (255, 192, 203),
       "brown": (165, 42, 42), "gray": (128, 128, 128), "navy": (0, 0, 128), "olive": (128, 128, 0)}


def blob_from_bmp(path):
    """The device-independent bitmap in a BMP file, without the file header: the stored form."""
    with open(path, "rb") as f:
        data = f.read()
    return data[14:]


def bmp_from_blob(blob):
    bits = struct.unpack_from("<H", blob, 14)[0]
    colours = 1 << bits if bits <= 8 else 0
    offset = 14 + 40 + 4 * colours
    return b"BM" + struct.pack("<IHHI", 14 + len(blob), 0, 0, offset) + blob


def imagemagick_blob(work, name, width, height, source):
    path = os.path.join(work, name + ".bmp")
    kvtest.run(["convert", "-size", f"{width}x{height}", source, "-type", "TrueColor", "bmp3:" + path])
    return blob_from_bmp(path)


def decode_with_imagemagick(blob, work):
    path = os.path.join(work, "decoded.bmp")
    with open(path, "wb") as f:
        f.write(bmp_from_blob(blob))
    return Image.load(path)


def seed_database(work, count):
    """A database made without the application: rows whose blobs ImageMagick wrote, one day apart
    across a month boundary, so that the text order and the calendar order differ."""
    db = sqlite3.connect(os.path.join(work, "imagedata.db"))
    db.execute("CREATE TABLE IF NOT EXISTS tbl_favorite(id INTEGER PRIMARY KEY, name TEXT, time TEXT, image BLOB, "
               "previewimage BLOB, imagecx INT2, imagecy INT2);")
    colours = COLOURS
    for i in range(count):
        day = 25 + i  # 2015-9-25 ... then October
        month, day = (9, day) if day <= 30 else (10, day - 30)
        image = imagemagick_blob(work, f"image{i}", 320, 180, f"gradient:{colours[i % 12]}-white")
        preview = imagemagick_blob(work, f"preview{i}", 150, 150, f"xc:{colours[i % 12]}")
        db.execute("INSERT INTO tbl_favorite(name, time, image, previewimage, imagecx, imagecy) VALUES(?,?,?,?,?,?)",
                   (f"favorite {i}", f"2015-{month}-{day} 10:00:00", image, preview, 320, 180))
    db.commit()
    db.close()


class FavoritesPanel(kvtest.TestCase):
    def start(self):
        app = self.start_app(frame_class=None)
        kvtest.wait_until(lambda: probe("window", "CKVFrameWnd").strip(), 15, "the main frame")
        time.sleep(0.5)
        return app

    def list_rect(self):
        return child("CFavoriteList")

    def test_seeded_favorites_are_listed_newest_first_opened_and_paged(self):
        seed_database(self.work, 12)
        app = self.start()
        lst = self.list_rect()
        shot = kvtest.screenshot(os.path.join(self.work, "panel.png"))
        row = shot.crop(lst[0], lst[1], lst[2] - lst[0], 150)

        # Newest first by the calendar: favorite 11 (2015-10-6) is leftmost, pink is its colour.
        xs = [x for x in range(row.width) if row.pixel(x, 75) != (255, 255, 255)]
        self.assertTrue(xs, "previews are drawn")
        first = row.pixel(xs[0] + 75, 75)
        self.assertEqual(first, RGB["olive"], "the newest favorite (2015-10-6) comes first")
        # The next preview starts one item pitch on (wider on scaled displays, where the texts grow).
        pitch = next(x for x in xs if x > xs[0] + 150) - xs[0]
        second = row.pixel(xs[0] + 75 + pitch, 75)
        self.assertEqual(second, RGB["navy"])

        # Click it: the viewer shows its image, it carries the lilac frame and the favorite button
        # (once there is one) is disabled.
        press(lst[0] + xs[0] + 75, lst[1] + 75)
        time.sleep(0.5)
        kvtest.mouse_move(lst[0] + xs[0] + 75 + pitch - 20, lst[1] + 75)  # hover the next one
        time.sleep(0.5)
        shot = kvtest.screenshot(os.path.join(self.work, "panel-hover-current.png"))
        self.assertEqual(shot.pixel(lst[0] + xs[0] + 1, lst[1] + 75), LILAC)
        favorite = children().get("CFavoriteButton")
        if favorite:
            self.assertEqual(0, favorite[0][4])
        viewer = child("CImageViewerWnd")
        viewer_shot = shot.crop(viewer[0], viewer[1], viewer[2] - viewer[0], viewer[3] - viewer[1])
        self.assertGreater(viewer_shot.count_pixels((128, 128, 0)), 100, "the opened favorite shows in the viewer")

        # Paging: next moves the row, repeated clicks stop at the end, prev comes back.
        before = shot.crop(lst[0], lst[1], lst[2] - lst[0], 150)
        buttons = children()
        prev_rect, next_rect = (sorted(buttons["CFavoritePageButton"]) if "CFavoritePageButton" in buttons
                                else (buttons["CFavoritePrevButton"][0], buttons["CFavoriteNextButton"][0]))
        press(*centre(next_rect))
        time.sleep(0.3)
        paged = kvtest.screenshot().crop(lst[0], lst[1], lst[2] - lst[0], 150)
        self.assertNotEqual(before, paged)
        shots = []
        for _ in range(4):
            press(*centre(next_rect))
            time.sleep(0.3)
            shots.append(kvtest.screenshot().crop(lst[0], lst[1], lst[2] - lst[0], 150))
        self.assertEqual(shots[-1], shots[-2], "stops at the last page")
        for _ in range(6):
            press(*centre(prev_rect))
            time.sleep(0.2)
        kvtest.mouse_move(5, 5)
        time.sleep(0.5)
        back = kvtest.screenshot().crop(lst[0], lst[1], lst[2] - lst[0], 150)
        self.assertEqual(back.pixel(xs[0] + 75, 75), first)

    def test_capture_add_restart_open(self):
        pattern = Image.pattern(*kvtest.screen_size())
        kvtest.show_on_root(pattern, self.work)
        app = self.start()
        press(*centre(child("CCaptureFullScreenButton")))
        kvtest.wait_until(lambda: child("CFavoriteButton")[4] == 1, 10, "the favorite button enabled")
        press(*centre(child("CFavoriteButton")))
        dialog = kvtest.wait_until(lambda: probe("window", "#32770").strip(), 10, "the name dialog")
        left, top, right, bottom = (int(v) for v in dialog.split()[1:5])
        time.sleep(0.5)  # the dialog takes clicks once its modal loop runs
        # Into the edit field (dialog units 11 to 25 of 50 in height): the hint goes.
        field = (left + (right - left) // 2, top + (bottom - top) * 18 // 50)
        press(*field)
        time.sleep(0.3)
        kvtest.type_text("harbour")
        # Away with Tab and back with a click: what was typed stays, and typing goes on after it.
        kvtest.key("Tab")
        time.sleep(0.2)
        press(*field)
        time.sleep(0.3)
        kvtest.type_text(" bay")
        kvtest.key("Return")
        kvtest.wait_until(lambda: not probe("window", "#32770").strip(), 10, "the dialog closed")
        # The button is disabled right after the dialog has ended, before the favorite is stored.
        kvtest.wait_until(lambda: child("CFavoriteButton")[4] == 0, 10, "the favorite button disabled")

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
        time.sleep(0.5)
        kvtest.mouse_move(5, 5)
        time.sleep(0.5)
        self.assertEqual(0, child("CFavoriteButton")[4])
        shot = kvtest.screenshot()
        framed = [x for x in range(lst[0], lst[0] + spacing) if shot.pixel(x, lst[1] + 75) == LILAC]
        self.assertTrue(framed, "the opened favorite carries the lilac frame")

        # A new capture clears the frame.
        press(*centre(child("CCaptureFullScreenButton")))
        kvtest.wait_until(lambda: child("CFavoriteButton")[4] == 1, 10, "the favorite button enabled")
        kvtest.mouse_move(5, 5)
        time.sleep(0.5)
        shot = kvtest.screenshot()
        self.assertFalse([x for x in range(lst[0], lst[0] + spacing) if shot.pixel(x, lst[1] + 75) == LILAC])


    def test_name_typed_as_the_dialog_opens_is_stored_exactly(self):
        """Ctrl+D, type, Enter: every key goes into the name, none to Ok or the main window; Enter at
        once keeps the hint. Read back with the sqlite3 tool."""
        db = os.path.join(self.work, "imagedata.db")
        app = self.start()
        frame = kvtest.find_win_window(cls=kvtest.FRAME_CLASS)
        for typed, expected in (("Alpha & Beta", "Alpha & Beta"), (None, "Input favorite name here")):
            press(*centre(child("CCaptureFullScreenButton")))  # the tool strip is scaled in the DPI runs
            kvtest.wait_until(kv.favorite_enabled, 20, "the favorite button enabled after a capture")
            kvtest.activate(frame.xid)
            kvtest.key("ctrl+d")
            kvtest.wait_until(lambda: (kv.top_window(kv.DIALOG_CLASS) or (0,) * 6)[5], 10, "the name dialog shown")
            self.assertEqual("Input favorite name here", kv.dialog_texts()[-1], "the field opens with the hint")
            kvtest.screenshot(os.path.join(self.work, f"name-dialog-{expected[:5]}.png"))
            if typed:
                kvtest.type_text(typed, delay_ms=30)
                # Typed over in the field itself: nothing pressed Ok meanwhile.
                kvtest.wait_until(lambda: kv.dialog_texts()[-1:] == [typed], 10, "the typed name in the field")
            kvtest.key("Return")
            kvtest.wait_until(kv.no_dialog, 10, "the dialog closed by Enter")
            kvtest.wait_until(lambda: not kv.favorite_enabled(), 20, "the favorite stored")
            stored = kvtest.run(["sqlite3", "-cmd", ".timeout 10000", db,
                                 "SELECT name FROM tbl_favorite ORDER BY id DESC LIMIT 1;"]).strip()
            self.assertEqual(expected, stored)
            self.assertTrue(kv.no_dialog(), "no dialog or message after the name")
        kv.close_app(app, self)


if __name__ == "__main__":
    kvtest.main()
