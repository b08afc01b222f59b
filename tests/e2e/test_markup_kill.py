"""A SIGKILL in the middle of saving a favorite's shapes leaves the old shapes or the new ones whole,
with the preview that was saved with them, never a mix; the image is untouched and the file whole.

The saves are made by kvmarkupsaver.exe (tests/tools/kvmarkupsaver.cpp) through the favorites' own
table, as the application stores them, in a loop that is killed from here at random moments."""

import hashlib
import os
import random
import signal
import sqlite3
import subprocess
import time

import kvtest

SAVER = os.path.join(kvtest.BUILD_DIR, "kvmarkupsaver.exe")
# seed, length, redactions, preview byte, preview length: as kvmarkupsaver.cpp documents them
KINDS = {
    "A": (0x41, 15000, 1, 0xA1, 90040),
    "B": (0x42, 21000, 2, 0xB2, 90040),
    "C": (0x43, 9000, 3, 0xC3, 30040),
}


def shapes_of(seed, length):
    return bytes((seed + 7 * i) & 0xFF for i in range(length))


EXPECTED = {name: (shapes_of(seed, length), redactions, bytes([value]) * preview_length)
            for name, (seed, length, redactions, value, preview_length) in KINDS.items()}


def stored_state(path):
    """Opened read-write as the next start opens it, so that a journal left hot is rolled back."""
    db = sqlite3.connect(path, timeout=10)
    try:
        check = db.execute("PRAGMA integrity_check").fetchall()
        (shapes, redactions, fmt), = db.execute("SELECT shapes, redactions, format FROM tbl_markup").fetchall()
        (preview, image), = db.execute("SELECT previewimage, image FROM tbl_favorite").fetchall()
        return check, bytes(shapes), redactions, fmt, bytes(preview), hashlib.sha256(image).hexdigest()
    finally:
        db.close()


class MarkupKill(kvtest.TestCase):
    def run_saver(self, mode):
        return subprocess.Popen(kvtest.wine_command(SAVER, mode), cwd=self.work, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)

    def test_a_kill_during_a_save_of_shapes_leaves_the_old_or_the_new_ones_whole(self):
        self.assertTrue(os.path.exists(SAVER), SAVER)
        setup = self.run_saver("setup")
        out, err = setup.communicate(timeout=60)
        self.assertEqual(0, setup.returncode, err.decode(errors="replace"))
        path = os.path.join(self.work, "imagedata.db")
        journal = path + "-journal"
        image_hash = stored_state(path)[5]

        rng = random.Random(26)
        seen, hot = set(), 0
        runs = 0
        # At least a dozen kills, and more until some of them have come inside an open transaction
        # (a journal left behind) and each kind of save has been found whole.
        while runs < 12 or (hot < 3 or len(seen) < 3) and runs < 60:
            runs += 1
            saver = self.run_saver("loop")
            self.addCleanup(lambda p=saver: p.poll() is None and os.killpg(p.pid, signal.SIGKILL))
            line = saver.stdout.readline().decode(errors="replace").strip()
            self.assertEqual("saving", line, saver.stderr.read().decode(errors="replace") if not line else line)
            time.sleep(rng.uniform(0.0, 0.4))
            os.killpg(saver.pid, signal.SIGKILL)
            saver.wait(timeout=20)
            saver.stdout.close()
            saver.stderr.close()
            hot += os.path.exists(journal)

            check, shapes, redactions, fmt, preview, stored_image = stored_state(path)
            self.assertEqual([("ok",)], check, f"kill {runs}")
            whole = [name for name, (s, r, p) in EXPECTED.items() if (s, r, p) == (shapes, redactions, preview)]
            self.assertEqual(1, len(whole), f"kill {runs}: the shapes ({len(shapes)} bytes, {redactions} redactions) "
                                            f"and the preview ({len(preview)} bytes) are those of one save")
            self.assertEqual(1, fmt)
            self.assertEqual(image_hash, stored_image, f"kill {runs}: the image untouched")
            seen.add(whole[0])
        self.assertGreaterEqual(hot, 3, f"of {runs} kills, {hot} came inside a transaction")
        self.assertEqual({"A", "B", "C"}, seen)


if __name__ == "__main__":
    kvtest.main()
