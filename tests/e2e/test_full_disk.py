"""A full disk under the real kestrava.exe, with real X input: the working folder is a small tmpfs of its
own, filled by another program as the user's disk would be. At the first start the user is told that the
disk is full and no unfinished file is left behind; with favorites stored, one can still be deleted to
make room. The file is checked with the sqlite3 tool.

Mounting needs root, as the test runs on the development machine and in CI; every mount is undone when
the test ends, whatever happened.
"""

import errno
import os
import sqlite3
import subprocess
import time

import kvtest

SPACING = 193  # one favorite in the strip at 96 DPI
FULL_IMAGE = (1920, 1080)  # the test screen, so a capture stores as much as one seeded favorite


def small_disk(test, size):
    """An empty tmpfs of `size` (mount's notation, "16m") on a folder of the test's own."""
    if os.geteuid() != 0:
        test.skipTest("mounting a tmpfs needs root")
    path = os.path.join(kvtest.BUILD_DIR, "e2e-work", kvtest.TEST_NAME, test._testMethodName + "-disk")
    unmount(path)  # left by a run that was killed
    path = kvtest.fresh_dir(kvtest.TEST_NAME, test._testMethodName + "-disk")
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=755", "tmpfs", path], check=True)
    test.addCleanup(unmount, path)
    return path


def unmount(path):
    for _ in range(50):
        if not os.path.ismount(path):
            return
        if subprocess.run(["umount", path], capture_output=True).returncode == 0:
            return
        time.sleep(0.1)  # a process of the test still ending there
    subprocess.run(["umount", "-l", path], capture_output=True)


def fill(disk, leave=0):
    """Another program's file takes all the room but `leave` bytes. The filler's path."""
    path = os.path.join(disk, "filler")
    fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        for chunk in (1 << 20, 4096):
            try:
                while True:
                    os.write(fd, b"\0" * chunk)
            except OSError as e:
                if e.errno != errno.ENOSPC:
                    raise
    finally:
        os.close(fd)
    if leave:
        os.truncate(path, os.path.getsize(path) - leave)
    return path


def free_bytes(disk):
    st = os.statvfs(disk)
    return st.f_bavail * st.f_frsize


def frame_visible():
    return (kvtest.top_window(kvtest.FRAME_CLASS) or (0,) * 6)[5]


class FullDisk(kvtest.TestCase):
    def test_first_start_on_a_full_disk_says_so_leaves_no_file_and_works_once_there_is_room(self):
        disk = small_disk(self, "16m")
        db = os.path.join(disk, "imagedata.db")
        filler = fill(disk)
        self.assertLess(free_bytes(disk), 4096)
        app = self.start_app(cwd=disk, frame_class=None)
        message = " ".join(kvtest.wait_message_box(timeout=20))
        kvtest.screenshot(os.path.join(self.work, "notice.png"))
        self.assertIn("The disk that holds imagedata.db is full", message)
        self.assertIn("SQLITE_FULL", message, "the reason is given")
        kvtest.dismiss_message_box()
        kvtest.wait_until(frame_visible, 20, "the main frame visible")
        def db_files():
            return [n for n in os.listdir(disk) if n.startswith("imagedata.db")]
        self.assertEqual([], db_files(), "no file without its tables, no journal")

        # Adding a favorite meanwhile gives the same reason, not that of the missing tables.
        kvtest.capture_full_screen()
        kvtest.name_favorite("still full")
        message = " ".join(kvtest.wait_message_box(timeout=20))
        self.assertIn("The favorite could not be saved.", message)
        self.assertIn("SQLITE_FULL", message)
        kvtest.dismiss_message_box()
        self.assertEqual([], db_files())

        # The user makes room and keeps the capture in the same session: the file is made then.
        os.remove(filler)
        kvtest.name_favorite("once there is room")
        kvtest.wait_until(lambda: not kvtest.favorite_enabled(), 20, "the favorite button disabled once saved")
        self.assertTrue(kvtest.no_dialog(), "no message this time")
        self.assertEqual("once there is room", kvtest.sqlite_tool(db, "SELECT name FROM tbl_favorite;"))
        kvtest.close_app(app, self)

        # The next start opens it as any file this version made: its layout and its tables.
        app = self.start_app(cwd=disk, frame_class=None)
        # The notices of the start-up come before the frame shows: once it is up, one would be.
        kvtest.wait_until(frame_visible, 20, "the main frame visible")
        kvtest.wait_ready()
        self.assertTrue(kvtest.no_dialog(), "no notice at the next start")
        self.assertEqual("65536|2", kvtest.sqlite_tool(db, "SELECT * FROM pragma_page_size, pragma_auto_vacuum;"))
        self.assertEqual("tbl_favorite\ntbl_hotkey",
                         kvtest.sqlite_tool(db, "SELECT name FROM sqlite_master ORDER BY name;"))
        self.assertEqual("ok", kvtest.sqlite_tool(db, "PRAGMA integrity_check;"))
        kvtest.close_app(app, self)

    def test_a_favorite_can_be_deleted_on_a_full_disk_and_the_room_taken_again(self):
        disk = small_disk(self, "48m")
        db = os.path.join(disk, "imagedata.db")
        # The file as this version makes it, with three favorites of a full screen each beside.
        app = self.start_app(cwd=disk, frame_class=None)
        kvtest.wait_until(frame_visible, 20, "the main frame visible")
        kvtest.close_app(app, self)
        width, height = FULL_IMAGE
        rows = [(f"favorite {i}", f"2020-5-{i + 1} 10:00:00", kvtest.blob(width, height, (40 * i, 90, 200, 0)),
                 kvtest.blob(150, 150, (40 * i, 90, 200, 0)), width, height) for i in range(3)]
        with sqlite3.connect(db) as raw:
            raw.executemany("INSERT INTO tbl_favorite(name, time, image, previewimage, imagecx, imagecy) "
                            "VALUES(?, ?, ?, ?, ?, ?)", rows)
        raw.close()

        app = self.start_app(cwd=disk, frame_class=None)
        kvtest.wait_until(frame_visible, 20, "the main frame visible")
        lst = kvtest.child("CFavoriteList")
        # Another program takes the disk: 1 MB is left, less than a capture takes (8 MB) but room for the
        # journal of a delete, a few of the file's 64 KB pages whatever the favorite's size.
        fill(disk, leave=1 << 20)
        kvtest.capture_full_screen()
        kvtest.name_favorite("no room")
        message = " ".join(kvtest.wait_message_box(timeout=20))
        self.assertIn("The favorite could not be saved.", message)
        self.assertIn("SQLITE_FULL", message)
        kvtest.dismiss_message_box()
        self.assertTrue(kvtest.favorite_enabled(), "the capture is still unsaved")

        # The newest favorite, first in the strip, by its menu. A new name needs room for the whole row
        # once more (SQLite writes it anew), so renaming says why it cannot be done and changes nothing.
        x, y = lst[0] + SPACING // 2, lst[1] + 75

        def menu_command(letter):
            kvtest.mouse_move(x + 3, y + 3)
            kvtest.click(x, y, button=3)
            kvtest.wait_until(lambda: kvtest.visible_windows("#32768"), 10, "the context menu")
            kvtest.key(letter)
        menu_command("r")
        kvtest.wait_until(lambda: kvtest.top_window(kvtest.DIALOG_CLASS), 10, "the name dialog")
        kvtest.wait_dialog_focused()
        kvtest.type_text("renamed")
        kvtest.key("Return")
        message = " ".join(kvtest.wait_message_box(timeout=20))
        self.assertIn("The favorite could not be renamed.", message)
        self.assertIn("SQLITE_FULL", message)
        kvtest.dismiss_message_box()
        self.assertEqual("favorite 2", kvtest.sqlite_tool(db, "SELECT name FROM tbl_favorite WHERE id = 3;"))

        menu_command("d")
        kvtest.wait_until(lambda: "Delete favorite" in " ".join(kvtest.dialog_texts()), 10, "the question")
        kvtest.wait_dialog_focused()
        kvtest.key("y")
        kvtest.wait_until(lambda: kvtest.sqlite_tool(db, "SELECT count(*) FROM tbl_favorite;") == "2", 20, "the row deleted")
        # The panel takes the item away once the row is gone; a notice would come before that.
        kvtest.wait_until(lambda: kvtest.item_count() == 2, 10, "its item gone")
        kvtest.screenshot(os.path.join(self.work, "deleted.png"))
        self.assertTrue(kvtest.no_dialog(), "the delete needs no notice")
        self.assertEqual("favorite 0\nfavorite 1", kvtest.sqlite_tool(db, "SELECT name FROM tbl_favorite ORDER BY id;"))
        self.assertEqual("ok", kvtest.sqlite_tool(db, "PRAGMA integrity_check;"))
        self.assertEqual("0", kvtest.sqlite_tool(db, "PRAGMA freelist_count;"), "its pages given back to the disk")

        # The room it gave is enough for the capture now.
        kvtest.name_favorite("after the delete")
        kvtest.wait_until(lambda: not kvtest.favorite_enabled(), 20, "the favorite button disabled once saved")
        self.assertTrue(kvtest.no_dialog(), "saved without a notice")
        self.assertEqual("favorite 0\nfavorite 1\nafter the delete",
                         kvtest.sqlite_tool(db, "SELECT name FROM tbl_favorite ORDER BY id;"))
        self.assertEqual("ok", kvtest.sqlite_tool(db, "PRAGMA integrity_check;"))
        kvtest.close_app(app, self)


if __name__ == "__main__":
    kvtest.main()
