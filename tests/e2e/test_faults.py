"""Faults while Kestrava works, with the real executable: the database locked by another process at
start-up, while a favorite is saved, while favorites not seen before scroll into view and while one of
them is to be deleted or renamed, and the clipboard held open by another program while the image is
copied (which is told).
(The kill in the middle of a save needs a large screen and lives in test_large_screen.py.)
"""

import os
import sqlite3
import subprocess
import time

import kvtest

HOLDER = os.path.join(kvtest.BUILD_DIR, "ClipboardHolder.exe")
FILE_HOLDER = os.path.join(kvtest.BUILD_DIR, "FileHolder.exe")
GREY = (245, 245, 245)  # the square of a favorite not read yet


class Lock:
    """Another process's exclusive lock on the file: no reader or writer gets in until it rolls back."""

    def __init__(self, db_path):
        self.other = sqlite3.connect(db_path, isolation_level=None, timeout=1)
        self.other.execute("BEGIN EXCLUSIVE")

    def release(self):
        self.other.execute("ROLLBACK")
        self.other.close()


class OpenWithoutSharing:
    """A Windows program that has the file open and shares it with no one, as a backup program may."""

    def __init__(self, test, work):
        self.release_file = os.path.join(work, "release")
        self.proc = subprocess.Popen(kvtest.wine_command(FILE_HOLDER, "imagedata.db", "release"), cwd=work,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        test.addCleanup(lambda: self.proc.poll() is None and self.proc.kill())
        test.assertIn(b"held", self.proc.stdout.readline(), "the other program has the file open")

    def release(self):
        open(self.release_file, "w").close()
        assert self.proc.wait(timeout=20) == 0


def many_favorites(db_path, count, hotkeys=kvtest.DEFAULT_HOTKEYS):
    """`count` favorites a minute apart, one colour each; the oldest, listed last, is the only one with
    red 250. The colours, oldest first."""
    colours = [(250 if i == 0 else 2 * i, 120 + i, 90) for i in range(count)]
    rows = [(f"favorite {i}", f"2019-4-1 10:{i:02d}:00", kvtest.blob(32, 24, (b, g, r, 0)),
             kvtest.blob(150, 150, (b, g, r, 0)), 32, 24) for i, (r, g, b) in enumerate(colours)]
    kvtest.make_db(db_path, rows, hotkeys)
    return colours


def preview_colours(lst):
    shot = kvtest.screenshot()
    return {shot.pixel(x, lst[1] + 75) for x in range(lst[0], lst[2], 4)}


def page_to_the_end(clicks=12):
    x, y = kvtest.centre(kvtest.button(kvtest.NEXT_PAGE))
    kvtest.mouse_move(x + 3, y + 3)
    kvtest.click(x, y, count=clicks)
    kvtest.mouse_move(5, 5)


def clipboard_bmp_size(work):
    image = kvtest.clipboard_image(work)
    return image.size if image else None


def clipboard_targets():
    return kvtest.run(["xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"], check=False, timeout=10).split()


class Faults(kvtest.TestCase):
    def test_locked_database_save_fails_visibly_and_can_be_retried(self):
        db_path = os.path.join(self.work, "imagedata.db")
        app = self.start_app()
        kvtest.capture_full_screen()

        # Another process takes the file: no reader or writer gets in until it ends the transaction.
        other = sqlite3.connect(db_path, isolation_level=None, timeout=1)
        other.execute("BEGIN EXCLUSIVE")
        try:
            kvtest.name_favorite("while locked")
            texts = kvtest.wait_message_box(timeout=20)
            message = " ".join(texts)
            self.assertIn("The favorite could not be saved.", message)
            self.assertIn("SQLITE_BUSY", message, "the reason is given")
            kvtest.dismiss_message_box()
            self.assertTrue(kvtest.favorite_enabled(), "the image is still unsaved: the user may try again")
        finally:
            other.execute("ROLLBACK")
            other.close()
        self.assertEqual([], kvtest.query(db_path, "SELECT name FROM tbl_favorite"), "nothing was half-written")

        kvtest.name_favorite("after the lock")
        kvtest.wait_until(lambda: not kvtest.favorite_enabled(), 20, "the favorite button disabled once saved")
        self.assertTrue(kvtest.no_dialog(), "no message this time")
        self.assertEqual([("after the lock",)], kvtest.query(db_path, "SELECT name FROM tbl_favorite"))
        self.assertEqual("ok", kvtest.integrity(db_path))
        kvtest.close_app(app, self)

    def test_file_held_at_start_up_lists_the_favorites_once_it_is_free(self):
        for how in ("locked", "open without sharing"):
            with self.subTest(how):
                work = kvtest.fresh_dir(kvtest.TEST_NAME, self._testMethodName, how.replace(" ", "-"))
                self.held_at_start_up(work, how)

    def held_at_start_up(self, work, how):
        db_path = os.path.join(work, "imagedata.db")
        # Ctrl+F5 captures the full screen.
        colours = many_favorites(db_path, 3, hotkeys=[(0, 1, 1, 0, 0, 0, 14), (1, 0, 0, 0, 0, 0, -1),
                                                      (2, 0, 0, 0, 0, 0, -1)])
        other = Lock(db_path) if how == "locked" else OpenWithoutSharing(self, work)
        try:
            app = self.start_app(cwd=work, frame_class=None)
            message = " ".join(kvtest.wait_message_box(timeout=30))
            self.assertIn("imagedata.db is in use by another program", message)
            self.assertIn("The favorites will appear, and the hotkeys be set, as soon as it is free.", message)
            self.assertNotIn("cannot be kept", message, "nothing says the favorites are lost")
            kvtest.screenshot(os.path.join(work, "notice.png"))
            kvtest.dismiss_message_box()
            # The panel is filled before the frame shows: once it is up, it lists what could be read.
            kvtest.wait_ready(timeout=20)
            self.assertEqual(0, kvtest.item_count(), "nothing could be listed yet")
        finally:
            other.release()
        kvtest.wait_until(lambda: kvtest.item_count() == 3, 10, "the favorites listed once the file is free")
        lst = kvtest.child("CFavoriteList")
        kvtest.mouse_move(5, 5)
        kvtest.wait_until(lambda: set(colours) <= preview_colours(lst), 10, "their previews")
        kvtest.screenshot(os.path.join(work, "listed.png"))

        # The stored hotkey works, read once the file was free.
        kvtest.activate(kvtest.find_win_window(cls=kvtest.FRAME_CLASS).xid)
        kvtest.key("ctrl+F5")
        kvtest.wait_until(kvtest.favorite_enabled, 20, "a capture started by Ctrl+F5")
        kvtest.wait_until(lambda: not kvtest.frame().iconic, 20, "the frame back after the capture")
        kvtest.name_favorite("after the lock")
        kvtest.wait_until(lambda: not kvtest.favorite_enabled(), 20, "the favorite button disabled once saved")
        self.assertTrue(kvtest.no_dialog(), "no message")
        kvtest.wait_until(lambda: kvtest.item_count() == 4, 10, "the new favorite listed with the others")
        self.assertIn("after the lock", kvtest.sqlite_tool(db_path, "SELECT name FROM tbl_favorite;").splitlines())
        kvtest.close_app(app, self)

    def test_previews_scrolled_into_view_while_the_file_is_held_show_once_it_is_free(self):
        db_path = os.path.join(self.work, "imagedata.db")
        colours = many_favorites(db_path, 60)
        app = self.start_app()
        lst = kvtest.child("CFavoriteList")
        kvtest.mouse_move(5, 5)
        newest = colours[-1]
        kvtest.wait_until(lambda: newest in preview_colours(lst), 10, "the newest favorite's preview")

        other = Lock(db_path)
        try:
            page_to_the_end()  # to the last page, favorites never drawn before
            shown = kvtest.wait_until(lambda: (lambda c: c if GREY in c and newest not in c else None)(
                preview_colours(lst)), 10, "the last page, its previews waiting for the file")
            self.assertNotIn(colours[0], shown, "nothing could be read while the file was held")
            kvtest.screenshot(os.path.join(self.work, "held.png"))
        finally:
            other.release()
        kvtest.wait_until(lambda: colours[0] in preview_colours(lst), 10, "the oldest favorite's preview once free")
        free = preview_colours(lst)
        self.assertNotIn(GREY, free, "every preview on the page is read")
        kvtest.close_app(app, self)

    def test_delete_or_rename_of_a_favorite_not_read_while_the_file_is_held_says_so(self):
        db_path = os.path.join(self.work, "imagedata.db")
        colours = many_favorites(db_path, 60)
        app = self.start_app()
        lst = kvtest.child("CFavoriteList")
        kvtest.mouse_move(5, 5)
        kvtest.wait_until(lambda: colours[-1] in preview_colours(lst), 10, "the newest favorite's preview")

        other = Lock(db_path)
        try:
            page_to_the_end()
            kvtest.wait_until(lambda: GREY in preview_colours(lst), 10, "the last page, not read")
            # Right-click the first favorite in view, never read: Delete..., then F2.
            kvtest.click(lst[0] + 96, lst[1] + 75, button=3)
            kvtest.wait_until(lambda: kvtest.visible_windows("#32768"), 10, "the context menu")
            kvtest.key("d")
            for command in ("Delete...", "F2"):
                texts = kvtest.wait_message_box(timeout=20)
                message = " ".join(texts)
                self.assertIn("The favorite cannot be read now", message, command)
                self.assertIn("Nothing was changed.", message, command)
                self.assertNotIn("Delete favorite", message, command)
                kvtest.screenshot(os.path.join(self.work, "cannot-read.png"))
                kvtest.dismiss_message_box()
                if command == "Delete...":
                    kvtest.key("F2")
            self.assertTrue(kvtest.no_dialog(), "no name dialog came")
        finally:
            other.release()
        self.assertEqual("60", kvtest.sqlite_tool(db_path, "SELECT count(*) FROM tbl_favorite;"))

        # Free again: the question names the favorite, read when it is needed.
        kvtest.key("Delete")
        question = kvtest.wait_until(lambda: next((t for t in kvtest.dialog_texts() if t.startswith("Delete favorite")),
                                                  None), 20, "the question")
        name = question[len('Delete favorite "'):-2]
        self.assertRegex(name, r"^favorite \d+$")
        kvtest.wait_dialog_focused()
        kvtest.key("y")
        kvtest.wait_until(lambda: kvtest.sqlite_tool(db_path, "SELECT count(*) FROM tbl_favorite;") == "59", 10,
                          "the row deleted")
        self.assertNotIn(name, kvtest.sqlite_tool(db_path, "SELECT name FROM tbl_favorite;").splitlines())
        kvtest.wait_until(lambda: kvtest.item_count() == 59, 10, "its item gone")
        kvtest.close_app(app, self)

    def test_clipboard_held_by_another_program_copy_is_told_then_works(self):
        """Ctrl+C and the favorites menu's Copy while another program holds the clipboard past the
        retries: a notice says nothing was copied, the clipboard keeps what it had; once free, both copy."""
        kvtest.own_clipboard_with_text(self)  # what the user copied before, and an image left by an earlier test must not count
        kvtest.make_db(os.path.join(self.work, "imagedata.db"),
                   [("kept", "2020-1-2 10:00:00", kvtest.blob(32, 24), kvtest.blob(150, 150), 32, 24)])
        app = self.start_app()
        kvtest.capture_full_screen()
        width, height = kvtest.screen_size()
        frame = kvtest.find_win_window(cls=kvtest.FRAME_CLASS)
        lst = kvtest.child("CFavoriteList")
        favorite = (lst[0] + 96, lst[1] + 75)

        def copy_with_ctrl_c():
            kvtest.activate(frame.xid)
            kvtest.key("ctrl+c")

        def copy_from_the_menu():
            kvtest.mouse_move(favorite[0] + 3, favorite[1] + 3)
            kvtest.click(*favorite, button=3)
            kvtest.wait_until(lambda: [w for w in kvtest.win_windows() if w.cls == "#32768" and w.visible], 10,
                              "the favorite's menu")
            kvtest.key("c")

        holder = subprocess.Popen(kvtest.wine_command(HOLDER, "release"), cwd=self.work, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: holder.poll() is None and holder.kill())
        self.assertIn(b"held", holder.stdout.readline(), "the other program holds the clipboard")
        for copy, what in ((copy_with_ctrl_c, "Ctrl+C"), (copy_from_the_menu, "the menu's Copy")):
            copy()
            message = " ".join(kvtest.wait_message_box(timeout=20))
            self.assertIn("The image could not be copied.", message, what)
            self.assertIn("Another program is using the clipboard", message, what)
            kvtest.screenshot(os.path.join(self.work, f"busy-{what[:3]}.png"))
            kvtest.dismiss_message_box()
            self.assertTrue(app.running())
        open(os.path.join(self.work, "release"), "w").close()
        self.assertEqual(0, holder.wait(timeout=20))
        self.assertNotIn("image/bmp", clipboard_targets(), "nothing was copied while the clipboard was held")
        self.assertEqual("not an image", kvtest.run(["xclip", "-selection", "clipboard", "-o"], check=False),
                         "the clipboard keeps what it held")

        copy_with_ctrl_c()
        size = kvtest.wait_until(lambda: clipboard_bmp_size(self.work), 20, "the capture on the clipboard")
        self.assertEqual((width, height), size, "copying works again once the clipboard is free")
        copy_from_the_menu()
        size = kvtest.wait_until(lambda: (lambda s: s if s == (32, 24) else None)(clipboard_bmp_size(self.work)), 20,
                                 "the favorite on the clipboard")
        self.assertTrue(kvtest.no_dialog(), "a copy that worked says nothing")
        kvtest.close_app(app, self)


if __name__ == "__main__":
    kvtest.main()
