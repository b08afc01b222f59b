"""Damaged and hostile databases, each given to the real kestrava.exe in its working directory and
checked from outside: the application starts and shows its frame, lists what can be read, tells the
user once when the file cannot be opened (and only then), ends with exit code 1 on close, and leaves
the files as they were.
"""

import os
import sqlite3
import time

import kvtest

WHITE = (255, 255, 255)
GREY = (245, 245, 245)  # the blank square of a favorite without a usable preview
RED, GREEN, BLUE = (255, 0, 0), (0, 160, 0), (0, 0, 255)


def bgra(rgb):
    return (rgb[2], rgb[1], rgb[0], 0)


def favorite(name, day, image, preview, cx=64, cy=48):
    return (name, f"2015-7-{day} 10:00:00", image, preview, cx, cy)


# --- the cases: each makes the working directory and returns what the application must show -----------

def not_a_database(test, work):
    with open(os.path.join(work, "imagedata.db"), "wb") as f:
        f.write(b"These are notes, not a database. " * 200)
    return dict(notice="SQLITE_NOTADB", items=0)


def truncated_mid_page(test, work):
    path = os.path.join(work, "imagedata.db")
    kvtest.make_db(path, [favorite(f"fav {i}", i + 1, kvtest.blob(200, 100), kvtest.blob(150, 150)) for i in range(6)])
    size = os.path.getsize(path)
    page = kvtest.query(path, "PRAGMA page_size")[0][0]
    cut = size // 2 + page // 2 + 13  # in the middle of a page, well inside the favorites' data
    with open(path, "r+b") as f:
        f.truncate(cut)
    # Whatever SQLite still can read of the listing is shown, and no more.
    try:
        readable = len(kvtest.query(path, "SELECT id, previewimage FROM tbl_favorite ORDER BY time DESC"))
    except sqlite3.DatabaseError:
        readable = 0
    return dict(notice="SQLITE_CORRUPT", items=readable)


def a_directory(test, work):
    os.mkdir(os.path.join(work, "imagedata.db"))
    return dict(notice="SQLITE_CANTOPEN", items=0)


def read_only_file(test, work):
    path = os.path.join(work, "imagedata.db")
    kvtest.make_db(path, [favorite("kept", 1, kvtest.blob(64, 48), kvtest.blob(150, 150, bgra(BLUE))),
                      favorite("also kept", 2, kvtest.blob(64, 48), kvtest.blob(150, 150, bgra(RED)))])
    kvtest.make_immutable(test, path)
    return dict(notice=None, items=2, previews=[RED, BLUE])


def read_only_folder(test, work):
    # The application's log lies there too; it exists before the folder is closed.
    open(os.path.join(work, "app.log"), "wb").close()
    kvtest.make_immutable(test, work)
    return dict(notice="SQLITE_CANTOPEN", items=0)


def damaged_blobs(test, work):
    full = kvtest.blob(64, 48, bgra(GREEN))
    short = kvtest.blob(150, 150, bgra(RED))[:40 + 150 * 4 * 75]  # header and half the rows
    rows = [
        # newest first in the panel
        favorite("preview too wide", 9, full, kvtest.blob(300, 150, bgra(RED))),
        favorite("valid", 8, full, kvtest.blob(150, 150, bgra(GREEN))),
        favorite("preview tiny", 7, full, kvtest.blob(10, 10, bgra(RED))),
        favorite("truncated", 6, full[:100], short),
        favorite("empty", 5, b"", b""),
        favorite("null", 4, None, None),
        favorite("not a bitmap", 3, b"\xff" * 5000, b"\x28\0\0\0" + b"\xff" * 5000),
        favorite("valid too", 2, full, kvtest.blob(150, 150, bgra(BLUE))),
    ]
    kvtest.make_db(os.path.join(work, "imagedata.db"), rows)
    return dict(notice=None, items=8, previews=[GREY, GREEN, GREY, GREY, GREY])


def hostile_hotkey_rows(test, work):
    kvtest.make_db(os.path.join(work, "imagedata.db"), hotkeys=[
        (7, 1, 1, 0, 0, 0, 3),          # an id outside the model
        (-1, 1, 0, 0, 0, 0, 12),
        (0, 1, 1, 0, 0, 0, 14),         # Ctrl+F5 for the full screen: the first row of id 0 counts
        (0, 1, 0, 0, 1, 0, 99),         # repeated id, key out of range
        (1, 5, 0, 0, 0, 0, 2 ** 31 - 1),  # enabled with a key far outside the table
        (2, 0, 9, -4, 1, 1, -77),
        (2, 1, 0, 0, 0, 0, 45),
    ])
    return dict(notice=None, items=0, hotkey="ctrl+F5")


CASES = [not_a_database, truncated_mid_page, a_directory, read_only_file, read_only_folder, damaged_blobs,
         hostile_hotkey_rows]


def preview_colours(count):
    """Colours at the centres of the first previews in the panel, left to right, once `count` of them are
    drawn (or after 10 s, what there is)."""
    kvtest.mouse_move(5, 5)  # no hover tint
    return kvtest.poll(lambda: (lambda c: c if len(c) == count else None)(shown_colours(count)), 10) \
        or shown_colours(count)


def shown_colours(count):
    lst = kvtest.child("CFavoriteList")
    row = kvtest.screenshot().crop(lst[0], lst[1] + 75, lst[2] - lst[0], 1)
    colours, x = [], 0
    while x < row.width and len(colours) < count:
        if row.pixel(x, 0) != WHITE:
            colours.append(row.pixel(min(x + 75, row.width - 1), 0))
            x += 150
            while x < row.width and row.pixel(x, 0) != WHITE:
                x += 1
        x += 1
    return colours


class DamagedDatabase(kvtest.TestCase):
    def test_each_damage(self):
        for case in CASES:
            with self.subTest(case.__name__):
                self.run_case(case)

    def run_case(self, case):
        work = kvtest.fresh_dir(kvtest.TEST_NAME, case.__name__)
        expected = case(self, work)
        before = kvtest.snapshot_dir(work)
        app = self.start_app(cwd=work, frame_class=None)

        if expected["notice"]:
            # Shown while the frame is being created, before it is visible.
            texts = " ".join(kvtest.wait_message_box(timeout=20))
            self.assertIn("imagedata.db could not be opened", texts)
            self.assertIn(expected["notice"], texts, "the reason is given")
            self.assertEqual(1, texts.count("time : "), "the reason once, not its consequences")
            kvtest.dismiss_message_box()
        # The notices of the start-up come before the frame shows: once it is up, a second one would be.
        kvtest.wait_ready(timeout=20)
        self.assertTrue(kvtest.no_dialog(), "told at most once")

        self.assertEqual(expected["items"], kvtest.item_count(), "favorites listed")
        if "previews" in expected:
            want = expected["previews"]
            self.assertEqual(want, preview_colours(len(want)), "preview i belongs to favorite i")
        if "hotkey" in expected:
            kvtest.key(expected["hotkey"])
            kvtest.wait_until(kvtest.favorite_enabled, 10, f"a capture started by {expected['hotkey']}")

        kvtest.close_app(app, self)
        self.assertTrue(kvtest.no_dialog())
        after = kvtest.snapshot_dir(work)
        self.assertEqual(sorted(before), sorted(after), "no file added or removed")
        for name in before:
            self.assertTrue(before[name] == after[name], f"{name} unchanged")
        if os.path.isdir(os.path.join(work, "imagedata.db")):
            self.assertEqual([], os.listdir(os.path.join(work, "imagedata.db")))


if __name__ == "__main__":
    kvtest.main()
