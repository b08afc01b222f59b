"""Awkward input for the real executable: names that are long or full of quotes, percent signs, SQL
and characters outside the Basic Multilingual Plane, entered in the name dialog, are stored exactly
(the first 511 characters of a longer one, U+FFFD for a lone surrogate) and drawn; and 1,000 favorites start up within the memory
budget.
"""

import colorsys
import os
import subprocess
import time

import kvtest

MEMORY_LIMIT_KB = 140 * 1024
LONG = "".join(chr(ord("a") + i % 26) for i in range(600))
# A name holding UTF-16 halves without their partners (as text pasted from another program can): a
# lone high surrogate before a letter and at the end, a lone low one, a pair the wrong way round.
LONE = "lone \ud83d high, low \ude00 and reversed \ude00\ud83d, last \ud83d"
# (how it is entered, the name, the name stored)
NAMES = [
    ("typed", LONG, LONG[:511]),
    ("typed", "O'Brien said \"50% off\" %s %d %n %%", None),
    ("typed", "'); DROP TABLE tbl_favorite; -- SELECT * FROM tbl_hotkey", None),
    ("set", "smile \U0001F600 clef \U0001D11E end", None),
    ("set", LONE, "lone \ufffd high, low \ufffd and reversed \ufffd\ufffd, last \ufffd"),
]


class AwkwardInput(kvtest.TestCase):
    def test_names_are_stored_exactly_and_drawn(self):
        db = os.path.join(self.work, "imagedata.db")
        app = self.start_app()
        for how, name, _ in NAMES:
            kvtest.capture_full_screen()
            kvtest.name_favorite(name if how == "typed" else None, set_text=name if how == "set" else None)
            kvtest.wait_until(lambda: not kvtest.favorite_enabled(), 20, f"the favorite {name[:20]!r} saved")
            self.assertTrue(kvtest.no_dialog(), "no failure message")

        # The lone halves are stored as U+FFFD (EF BF BD in UTF-8), the characters after them kept, so
        # that every reader can read the table.
        hex_names = subprocess.run(["sqlite3", db, "SELECT hex(name) FROM tbl_favorite ORDER BY id;"],
                                   capture_output=True, text=True, timeout=30).stdout.split()
        self.assertEqual(NAMES[-1][2].encode("utf-8").hex().upper(), hex_names[-1])
        stored = [row[0] for row in kvtest.query(db, "SELECT name FROM tbl_favorite ORDER BY id")]
        expected = [stored_as or name for _, name, stored_as in NAMES]
        self.assertEqual(expected, stored)
        self.assertEqual(["tbl_favorite", "tbl_hotkey"],
                         sorted(r[0] for r in kvtest.query(db, "SELECT name FROM sqlite_master WHERE type='table'")))

        # Each item draws its name in the line under its preview.
        self.assertEqual(len(NAMES), kvtest.item_count())
        lst = kvtest.child("CFavoriteList")
        kvtest.mouse_move(5, 5)

        def starts(shot):
            row = shot.crop(lst[0], lst[1], lst[2] - lst[0], lst[3] - lst[1])
            return [x for x in range(1, row.width) if row.pixel(x, 75) != (255, 255, 255)
                    and row.pixel(x - 1, 75) == (255, 255, 255)]
        shot = kvtest.screenshot_when(lambda s: len(starts(s)) >= 3, 10, "the previews drawn")
        shot.save_png(os.path.join(self.work, "panel.png"))
        row = shot.crop(lst[0], lst[1], lst[2] - lst[0], lst[3] - lst[1])
        for x in starts(shot):
            label = row.crop(x, 152, 150, 16)
            dark = sum(1 for i in range(0, len(label.data), 3) if sum(label.data[i:i + 3]) < 384)
            self.assertGreater(dark, 20, f"a name is drawn under the preview at x={x}")
        kvtest.close_app(app, self)

    def test_a_thousand_favorites_start_within_the_memory_budget(self):
        count = 1000
        rows = []
        for i in range(count):
            r, g, b = (int(c * 255) for c in colorsys.hsv_to_rgb(i / count, 0.8, 0.9))
            rows.append((f"favorite {i}", f"2016-{1 + i // 28 % 12}-{1 + i % 28} {i % 24:02d}:{i % 60:02d}:00",
                         kvtest.blob(32, 24, (b, g, r, 0)), kvtest.blob(150, 150, (b, g, r, 0)), 32, 24))
        kvtest.make_db(os.path.join(self.work, "imagedata.db"), rows)

        started = time.monotonic()
        app = self.start_app(timeout=180)
        kvtest.wait_until(lambda: kvtest.item_count() == count, 120, f"{count} favorites listed")
        elapsed = time.monotonic() - started
        # Measured once the previews in view are drawn: what start-up takes, all of it.
        lst = kvtest.child("CFavoriteList")
        kvtest.mouse_move(5, 5)
        kvtest.screenshot_when(lambda shot: shot.pixel(lst[0] + 100, lst[1] + 75) != (255, 255, 255), 10,
                               "the previews drawn")
        memory = kvtest.process_memory(app.proc.pid)
        print(f"start-up with {count} favorites: {elapsed:.1f} s, memory {memory}")
        self.assertLess(memory["RssAnon"], MEMORY_LIMIT_KB,
                        f"private (anonymous resident) memory {memory['RssAnon'] // 1024} MB after start-up "
                        f"(peak resident {memory['VmHWM'] // 1024} MB)")
        kvtest.close_app(app, self)


if __name__ == "__main__":
    kvtest.main()
