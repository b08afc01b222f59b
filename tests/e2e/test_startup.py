"""Start-up, shutdown and full-screen capture of the real executable."""
import os
import sqlite3
import time

import kvtest

PROBE = os.path.join(kvtest.BUILD_DIR, "kvprobe.exe")
WM_HOTKEY = 0x0312


def probe(*args):
    return kvtest.run(kvtest.wine_command(PROBE, *args)).strip()


class StartupTest(kvtest.TestCase):
    def test_first_start_shows_the_frame_and_a_normal_close_exits_with_1(self):
        app = self.start_app()
        # The title is visible to the X side, the class to the Win32 side.
        self.assertTrue(kvtest.x_search(name="^Kestrava$"))
        self.assertEqual("CKVFrameWnd", app.frame.cls)
        self.assertEqual("Kestrava", app.frame.title)
        # Borderless, at least the minimum size, centred on the work area.
        self.assertGreaterEqual(app.frame.width, 640)
        self.assertGreaterEqual(app.frame.height, 480)
        children = probe("children", "CKVFrameWnd").splitlines()
        classes = [line.split()[1] for line in children]
        for name in ("KVToolWnd", "CImageViewerWnd", "CFavoriteWnd", "CMinimizeWindowButton",
                     "CMaximizeWindowButton", "CCloseWindowButton"):
            self.assertIn(name, classes)
        # The database is created in the working directory with both tables.
        db_path = os.path.join(self.work, "imagedata.db")
        self.assertTrue(os.path.exists(db_path))
        kvtest.post_close(app.frame.hwnd)
        self.assertEqual(1, app.wait_exit())
        with sqlite3.connect(db_path) as db:
            tables = sorted(row[0] for row in db.execute("SELECT name FROM sqlite_master WHERE type='table'"))
        self.assertEqual(["tbl_favorite", "tbl_hotkey"], tables)

    def test_full_screen_capture_shows_what_was_on_the_screen(self):
        width, height = kvtest.screen_size()
        pattern = kvtest.Image.pattern(width, height)
        kvtest.show_on_root(pattern, self.work)
        app = self.start_app()
        # As a registered hotkey with id 0 would: the frame's message filter starts the capture.
        probe("post", "CKVFrameWnd", str(WM_HOTKEY), "0", "0")
        # The frame minimises, captures and comes back.
        kvtest.wait_until(lambda: probe("window", "CKVFrameWnd").split()[6] == "0", 10, "the frame restored")
        time.sleep(0.5)
        frame = kvtest.find_win_window(cls="CKVFrameWnd")
        viewer = [line.split() for line in probe("children", "CKVFrameWnd").splitlines()
                  if line.split()[1] == "CImageViewerWnd"][0]
        left, top, right, bottom = (int(v) for v in viewer[2:6])
        shot = kvtest.screenshot(os.path.join(self.work, "after-capture.png"))
        # The monitor is larger than the viewer, so the viewer shows the image's top-left corner at 100 %.
        shown = shot.crop(left, top, right - left, bottom - top)
        expected = pattern.crop(0, 0, right - left, bottom - top)
        self.assertIsNone(shown.first_difference(expected))
        kvtest.post_close(frame.hwnd)
        self.assertEqual(1, app.wait_exit())


if __name__ == "__main__":
    kvtest.main()
