"""The schema of the database file the real executable makes and mends, read with the sqlite3 tool: a
new file holds exactly the two tables every reader of the file knows, and a file with the index on
expressions of earlier builds (which SQLite before 3.9 cannot read) loses it and keeps its rows.
"""
import os
import sqlite3
import subprocess

import kvtest

CREATE_FAVORITES = ("CREATE TABLE tbl_favorite(id INTEGER PRIMARY KEY, name TEXT, time TEXT, image BLOB, "
                    "previewimage BLOB, imagecx INT2, imagecy INT2)")
CREATE_HOTKEYS = ("CREATE TABLE tbl_hotkey(id INTEGER PRIMARY KEY, hotkeyid INTEGER, enablehotkey INTEGER, "
                  "ctrl INTEGER, shift INTEGER, alt INTEGER, windows INTEGER, key INTEGER )")
# As earlier builds made it in every new file.
DATEPART = "substr(time, instr(time, '-') + 1)"
CLOCK = "substr(time, instr(time, ' ') + 1)"
MINSEC = f"substr({CLOCK}, instr({CLOCK}, ':') + 1)"
OLD_INDEX = ("CREATE INDEX idx_favorite_order ON tbl_favorite(CAST(time AS INTEGER), "
             f"CAST({DATEPART} AS INTEGER), CAST(substr({DATEPART}, instr({DATEPART}, '-') + 1) AS INTEGER), "
             f"CAST({CLOCK} AS INTEGER), CAST({MINSEC} AS INTEGER), "
             f"CAST(substr({MINSEC}, instr({MINSEC}, ':') + 1) AS INTEGER))")


def sqlite_tool(path, sql):
    """What the sqlite3 command-line tool prints for the statement."""
    out = subprocess.run(["sqlite3", "-cmd", ".timeout 10000", path, sql], capture_output=True, text=True,
                         timeout=30, check=True)
    return out.stdout.strip()


class Schema(kvtest.TestCase):
    def run_and_close(self):
        app = self.start_app()
        kvtest.post_close(app.frame.hwnd)
        self.assertEqual(1, app.wait_exit(), "a normal close ends with exit code 1")

    def test_a_new_file_holds_exactly_the_two_tables(self):
        self.run_and_close()
        db = os.path.join(self.work, "imagedata.db")
        self.assertEqual("table|tbl_favorite|tbl_favorite\ntable|tbl_hotkey|tbl_hotkey",
                         sqlite_tool(db, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY name;"))
        self.assertEqual(CREATE_FAVORITES + "\n" + CREATE_HOTKEYS,
                         sqlite_tool(db, "SELECT sql FROM sqlite_master ORDER BY name;"))
        self.assertEqual("5", sqlite_tool(db, "PRAGMA user_version;"), "the version of this build's steps")
        self.assertEqual("ok", sqlite_tool(db, "PRAGMA integrity_check;"))

    def test_the_index_of_earlier_builds_is_dropped_and_the_rows_stay(self):
        db = os.path.join(self.work, "imagedata.db")
        with sqlite3.connect(db) as raw:
            raw.execute(CREATE_FAVORITES)
            raw.execute(CREATE_HOTKEYS)
            raw.execute(OLD_INDEX)
            raw.executemany("INSERT INTO tbl_favorite(name, time, imagecx, imagecy) VALUES(?, ?, 1, 1)",
                            [(f"f{i}", f"2015-{1 + i % 12}-{1 + i % 28} 10:00:00") for i in range(20)])
        raw.close()
        self.assertEqual("idx_favorite_order", sqlite_tool(db, "SELECT name FROM sqlite_master WHERE type = 'index';"))
        self.run_and_close()
        self.assertEqual("", sqlite_tool(db, "SELECT name FROM sqlite_master WHERE type <> 'table';"))
        self.assertEqual("20", sqlite_tool(db, "SELECT count(*) FROM tbl_favorite;"))
        self.assertEqual("ok", sqlite_tool(db, "PRAGMA integrity_check;"))


if __name__ == "__main__":
    kvtest.main()
