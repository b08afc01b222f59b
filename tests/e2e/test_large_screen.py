"""A 7680 x 4320 screen with the real executable: capture, save and reopen a favorite of 132 MB, and a
kill (SIGKILL of the Wine process) in the middle of saving one, after which the file is whole and
holds every favorite saved before.

The shared test display is smaller, so the script runs itself again inside a second environment of
that size (scripts/with-test-env.sh with KV_SCREEN, its Wine prefix copied from the first one).
"""

import os
import shutil
import subprocess
import sys

import kvtest

WIDTH, HEIGHT = 7680, 4320
INNER = "KV_LARGE_SCREEN_INNER"
JOURNAL_MAGIC = bytes.fromhex("d9d505f920a163d7")


def show_pattern(work):
    """Bands of horizontal ramps across the root window, made as a PPM file (quick at this size);
    the 24-bit screen shows its values exactly."""
    rows = []
    for band in range(8):
        row = bytearray(WIDTH * 3)
        for x in range(WIDTH):
            row[3 * x] = (x * 255 // WIDTH) ^ (band * 29)
            row[3 * x + 1] = (x // 30 * 7 + band * 50) & 0xFF
            row[3 * x + 2] = (band * 31 + (x & 0x3F)) & 0xFF
        rows.append(bytes(row))
    data = b"".join(rows[y * 8 // HEIGHT] for y in range(HEIGHT))
    image = kvtest.Image(WIDTH, HEIGHT, data)
    path = os.path.join(work, "root.ppm")
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + data)
    kvtest.run(["display", "-window", "root", path], timeout=60, check=False)
    kvtest.wait_until(lambda: kvtest.pixel_on_screen(WIDTH - 10, HEIGHT - 10) == image.pixel(WIDTH - 10, HEIGHT - 10),
                      20, "the pattern on the root window")
    return image


def blob_pixel(blob, x, y):
    """(r, g, b) of a 32-bit bottom-up blob."""
    i = 40 + ((HEIGHT - 1 - y) * WIDTH + x) * 4
    return blob[i + 2], blob[i + 1], blob[i]


class LargeScreen(kvtest.TestCase):
    def setUp(self):
        super().setUp()
        self.assertEqual((WIDTH, HEIGHT), kvtest.screen_size())
        self.db = os.path.join(self.work, "imagedata.db")

    def save(self, name):
        kvtest.capture_full_screen(timeout=60)
        kvtest.name_favorite(name)

    def test_capture_save_and_reopen(self):
        pattern = show_pattern(self.work)
        app = self.start_app()
        self.save("the whole wall")
        kvtest.wait_until(lambda: not kvtest.favorite_enabled(), 150, "the favorite saved")
        self.assertTrue(kvtest.no_dialog(), "no failure message")
        (cx, cy, image), = kvtest.query(self.db, "SELECT imagecx, imagecy, image FROM tbl_favorite")
        self.assertEqual((WIDTH, HEIGHT, 40 + WIDTH * 4 * HEIGHT), (cx, cy, len(image)))
        for x in range(0, WIDTH, 997):
            for y in range(0, HEIGHT, 541):
                self.assertEqual(pattern.pixel(x, y), blob_pixel(image, x, y), f"stored pixel at {x},{y}")
        del image
        kvtest.close_app(app, self)

        app = self.start_app()
        kvtest.run(["xsetroot", "-solid", "black"])
        lst = kvtest.child("CFavoriteList")
        kvtest.press(lst[0] + 80, lst[1] + 75)
        viewer = kvtest.child("CImageViewerWnd")
        kvtest.wait_until(lambda: kvtest.pixel_on_screen(viewer[0] + 5, viewer[1] + 5) == pattern.pixel(5, 5), 60,
                          "the favorite opened in the viewer")
        shot = kvtest.screenshot()
        # At 100 % the viewer shows the image's top-left corner.
        for dx, dy in ((5, 5), (300, 40), (900, 200)):
            self.assertEqual(pattern.pixel(dx, dy), shot.pixel(viewer[0] + dx, viewer[1] + dy),
                             f"the reopened favorite at {dx},{dy}")
        kvtest.close_app(app, self)

    def test_kill_in_the_middle_of_a_save_keeps_the_file_whole(self):
        app = self.start_app()
        self.save("saved before")
        kvtest.wait_until(lambda: not kvtest.favorite_enabled(), 150, "the first favorite saved")
        size_before = os.path.getsize(self.db)

        self.save("never finished")
        journal = self.db + "-journal"
        # Killed as soon as the insert has begun writing: its journal exists or the file grows.
        kvtest.wait_until(lambda: os.path.exists(journal) or os.path.getsize(self.db) > size_before, 60,
                          "the second save writing", interval=0.01)
        os.killpg(app.proc.pid, 9)
        app.proc.wait(timeout=20)
        self.assertTrue(os.path.exists(journal), "killed while the transaction was open (a journal is left)")

        # The next start rolls the unfinished insert back.
        app = self.start_app()
        kvtest.wait_until(lambda: int(kvtest.probe("send", kvtest.child("CFavoriteList")[5], 0x1004, 0, 0).strip() or 0) == 1,
                          20, "the one favorite saved before listed")
        kvtest.close_app(app, self)
        if os.path.exists(journal):
            with open(journal, "rb") as f:
                self.assertNotEqual(JOURNAL_MAGIC, f.read(8), "the journal was played back, it is no longer hot")
        self.assertEqual("ok", kvtest.integrity(self.db))
        self.assertEqual([("saved before", WIDTH, HEIGHT, 40 + WIDTH * 4 * HEIGHT)],
                         kvtest.query(self.db, "SELECT name, imagecx, imagecy, length(image) FROM tbl_favorite"))


def run_inside_large_environment():
    build = os.path.join(kvtest.BUILD_DIR, "large-screen")
    prefix = os.path.join(build, "wine", "prefix")
    outer_prefix = os.environ.get("WINEPREFIX", "")
    if not os.path.exists(os.path.join(prefix, ".kestrava-ready")) and os.path.isdir(outer_prefix):
        shutil.rmtree(prefix, ignore_errors=True)
        os.makedirs(os.path.dirname(prefix), exist_ok=True)
        shutil.copytree(outer_prefix, prefix, symlinks=True)
    env = dict(os.environ, KV_SCREEN=f"{WIDTH}x{HEIGHT}x24", **{INNER: "1"})
    script = os.path.join(kvtest.SOURCE_DIR or os.path.dirname(os.path.dirname(os.path.dirname(__file__))),
                          "scripts", "with-test-env.sh")
    return subprocess.call(["bash", script, build, "--", sys.executable, "-u", os.path.abspath(__file__)] +
                           sys.argv[1:], env=env)


if __name__ == "__main__":
    if os.environ.get(INNER) != "1":
        sys.exit(run_inside_large_environment())
    kvtest.main()
