"""Managing favorites with the real kestrava.exe and real X input: the wheel over the strip, the context
menu by right-click and by the keyboard, the list's keys, renaming and deleting, checked in the file with
the sqlite3 tool."""

import os

import kvtest


class ManageFavorites(kvtest.TestCase):
    COUNT = 8

    def start(self):
        app = self.start_app(frame_class=None)
        kvtest.wait_ready()
        return app

    def menu_command(self, letter, shot=None):
        """The context menu is up: its command with the underlined letter."""
        kvtest.wait_until(lambda: kvtest.visible_windows("#32768"), 10, "the context menu")
        if shot:
            kvtest.screenshot(os.path.join(self.work, shot))
        kvtest.key(letter)
        kvtest.wait_until(lambda: not kvtest.visible_windows("#32768"), 10, "the menu closed")

    def answer_yes(self):
        kvtest.wait_until(lambda: kvtest.probe("window", "#32770").strip(), 10, "the question")
        kvtest.wait_dialog_focused()
        kvtest.key("y")
        kvtest.wait_until(lambda: not kvtest.probe("window", "#32770").strip(), 10, "the question answered")

    def names(self):
        return kvtest.sqlite_tool(self.db, "SELECT name FROM tbl_favorite ORDER BY id;").splitlines()

    def test_menu_and_keys_rename_delete_and_open(self):
        self.db = os.path.join(self.work, "imagedata.db")
        # The file is made by the application, with its layout for new files; the rows are added beside.
        app = self.start()
        kvtest.post_close(kvtest.find_win_window(cls="CKVFrameWnd").hwnd)
        self.assertEqual(1, app.wait_exit())
        self.assertEqual("2", kvtest.sqlite_tool(self.db, "PRAGMA auto_vacuum;"))
        kvtest.seed_database(self.work, self.COUNT)
        pages_before = int(kvtest.sqlite_tool(self.db, "PRAGMA page_count;"))
        app = self.start()
        lst = kvtest.child("CFavoriteList")
        spacing = 193

        def item_centre(i):
            return lst[0] + i * spacing + spacing // 2, lst[1] + 75

        # The wheel over the strip scrolls it, one favorite per notch: favorite 6 comes to the left edge.
        def first_colour():
            return kvtest.pixel_on_screen(lst[0] + 21 + 75, lst[1] + 100)
        self.assertEqual(kvtest.RGB["pink"], first_colour())
        x, y = item_centre(2)
        kvtest.mouse_move(x + 3, y + 3)
        kvtest.click(x, y, button=5)
        kvtest.wait_until(lambda: first_colour() == kvtest.RGB["purple"], 5, "the row scrolled by one favorite")
        kvtest.click(x, y, button=4)
        kvtest.wait_until(lambda: first_colour() == kvtest.RGB["pink"], 5, "the row scrolled back")

        # Right-click the newest (favorite 7), Rename...: the dialog holds the name, all of it selected,
        # so typing replaces it.
        x, y = item_centre(0)
        kvtest.mouse_move(x + 3, y + 3)
        kvtest.click(x, y, button=3)
        self.menu_command("r", shot="menu.png")
        kvtest.wait_until(lambda: kvtest.probe("window", "#32770").strip(), 10, "the name dialog")
        kvtest.wait_dialog_focused()
        kvtest.type_text("Tom & Jerry")
        kvtest.key("Return")
        kvtest.wait_until(lambda: "Tom & Jerry" in self.names(), 10, "the new name in the file")
        self.assertEqual("favorite 6", self.names()[6])

        # The list has the keys now: Right moves the focus to favorite 6, Delete asks and deletes it.
        kvtest.key("Right")
        kvtest.key("Delete")
        self.answer_yes()
        kvtest.wait_until(lambda: "favorite 6" not in self.names(), 10, "the row deleted")
        self.assertEqual(self.COUNT - 1, len(self.names()))

        # The menu key on the focused one (now favorite 5, which took the place): Delete....
        kvtest.key("Menu")
        self.menu_command("d")
        self.answer_yes()
        kvtest.wait_until(lambda: "favorite 5" not in self.names(), 10, "the row deleted by the menu key")

        # Shift+F10, F2 and Escape: the dialog comes with the name and a cancel changes nothing.
        kvtest.key("End")
        kvtest.key("F2")
        kvtest.wait_until(lambda: kvtest.probe("window", "#32770").strip(), 10, "the name dialog")
        kvtest.wait_dialog_focused()
        kvtest.key("Escape")
        kvtest.wait_until(lambda: not kvtest.probe("window", "#32770").strip(), 10, "the dialog cancelled")
        kvtest.key("shift+F10")
        self.menu_command("r")
        kvtest.wait_until(lambda: kvtest.probe("window", "#32770").strip(), 10, "the name dialog")
        kvtest.wait_dialog_focused()
        kvtest.type_text("oldest")
        kvtest.key("Return")
        kvtest.wait_until(lambda: self.names()[0] == "oldest", 10, "the last favorite renamed")

        # Home and Enter open the first: the viewer shows it and the favorite button is disabled.
        kvtest.key("Home")
        kvtest.key("Return")
        kvtest.wait_until(lambda: kvtest.child("CFavoriteButton")[4] == 0, 10, "a favorite opened")
        shot = kvtest.screenshot(os.path.join(self.work, "opened.png"))
        self.assertEqual(kvtest.LILAC, shot.pixel(lst[0] + 21 + 1, lst[1] + 75), "the first one is current")

        # Deleting all but one gives the pages back to the file system.
        for _ in range(len(self.names()) - 1):
            kvtest.key("Delete")
            self.answer_yes()
        kvtest.wait_until(lambda: len(self.names()) == 1, 10, "all but one deleted")
        self.assertEqual(["oldest"], self.names())
        self.assertEqual("ok", kvtest.sqlite_tool(self.db, "PRAGMA integrity_check;"))
        self.assertLess(int(kvtest.sqlite_tool(self.db, "PRAGMA page_count;")), pages_before)
        kvtest.screenshot(os.path.join(self.work, "one-left.png"))
        kvtest.post_close(kvtest.find_win_window(cls="CKVFrameWnd").hwnd)
        self.assertEqual(1, app.wait_exit())

    def test_renaming_a_favorite_another_program_deleted_says_it_is_gone(self):
        self.db = os.path.join(self.work, "imagedata.db")
        kvtest.seed_database(self.work, self.COUNT)
        app = self.start()
        lst = kvtest.child("CFavoriteList")
        spacing = 193

        def first_colour():
            return kvtest.pixel_on_screen(lst[0] + 21 + 75, lst[1] + 100)
        kvtest.mouse_move(5, 5)  # no hover tint
        kvtest.wait_until(lambda: first_colour() == kvtest.RGB["pink"], 5, "favorite 7 first in the strip")
        # The newest (favorite 7) drawn and named in the strip; another program deletes its row.
        kvtest.sqlite_tool(self.db, "DELETE FROM tbl_favorite WHERE name = 'favorite 7';")

        x, y = lst[0] + spacing // 2, lst[1] + 75
        kvtest.mouse_move(x + 3, y + 3)
        kvtest.click(x, y, button=3)
        self.menu_command("r")
        kvtest.wait_until(lambda: kvtest.probe("window", "#32770").strip(), 10, "the name dialog")
        kvtest.wait_dialog_focused()
        kvtest.type_text("renamed")
        kvtest.key("Return")
        notice = kvtest.wait_until(lambda: [t for t in kvtest.probe("texts", "#32770").splitlines()
                                            if "no longer in the database" in t], 10, "the notice")
        self.assertIn("another program has removed it", notice[0])
        kvtest.screenshot(os.path.join(self.work, "gone.png"))
        kvtest.key("Return")
        kvtest.wait_until(lambda: not kvtest.probe("window", "#32770").strip(), 10, "the notice closed")

        # Out of the strip, and nothing stored under the new name.
        kvtest.mouse_move(5, 5)
        kvtest.wait_until(lambda: first_colour() == kvtest.RGB["purple"], 5, "favorite 6 first in the strip")
        self.assertEqual([f"favorite {i}" for i in range(self.COUNT - 1)], self.names())
        kvtest.post_close(kvtest.find_win_window(cls="CKVFrameWnd").hwnd)
        self.assertEqual(1, app.wait_exit())


if __name__ == "__main__":
    kvtest.main()
