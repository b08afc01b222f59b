"""Start-up, shutdown and full-screen capture of the real executable."""
import os
import sqlite3
import struct

import kvtest
from kvtest import probe

WM_HOTKEY = 0x0312


def net_wm_icons(xid):
    """{size: ARGB pixels, top row first} of the icons the window hands the window manager."""
    out = kvtest.run(["xprop", "-id", str(xid), "-notype", "32c", "_NET_WM_ICON"])
    values = [int(v) for v in out.partition("=")[2].replace("\n", " ").split(",") if v.strip().isdigit()]
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        icons[(width, height)] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


def ico_images(path):
    """{(width, height): ARGB pixels, top row first} of the 32-bit images of an .ico file."""
    with open(path, "rb") as f:
        data = f.read()
    images = {}
    for i in range(struct.unpack_from("<H", data, 4)[0]):
        _, _, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        blob = data[offset:offset + size]
        if bits != 32 or blob[:4] != struct.pack("<I", 40):
            continue  # stored as PNG
        width = struct.unpack_from("<i", blob, 4)[0]
        rows = [blob[40 + y * width * 4:40 + (y + 1) * width * 4] for y in range(width)][::-1]
        images[(width, width)] = [struct.unpack_from("<I", row, x * 4)[0] for row in rows for x in range(width)]
    return images


class StartupTest(kvtest.TestCase):
    def test_first_start_shows_the_frame_and_a_normal_close_exits_with_1(self):
        app = self.start_app()
        # The title is visible to the X side, the class to the Win32 side.
        self.assertTrue(kvtest.x_search(name="^Kestrava$"))
        self.assertEqual("CKVFrameWnd", app.frame.cls)
        self.assertEqual("Kestrava", app.frame.title)
        # Borderless, at least the minimum size, centred on the work area.
        self.assertGreaterEqual(app.frame.width, kvtest.FRAME_MIN_WIDTH)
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

    def test_the_window_manager_gets_the_application_icon(self):
        # What Wine hands the window manager is what openbox shows in its Alt+Tab and client lists and a
        # taskbar shows: Kestrava's own pictures, not Wine's stand-in.
        app = self.start_app()
        xid = kvtest.x_search(name="^Kestrava$")[0]
        icons = kvtest.wait_until(lambda: net_wm_icons(xid), 10, "_NET_WM_ICON on the frame")
        expected = ico_images(os.path.join(kvtest.SOURCE_DIR, "res", "icons", "kestrava.ico"))
        self.assertIn((kvtest.px(32), kvtest.px(32)), icons)
        for size, pixels in icons.items():
            self.assertIn(size, expected)
            differing = sum(a != b for a, b in zip(expected[size], pixels))
            self.assertEqual((len(expected[size]), 0), (len(pixels), differing), f"icon {size}: pixels, differing")
        kvtest.post_close(app.frame.hwnd)
        self.assertEqual(1, app.wait_exit())

    def test_full_screen_capture_shows_what_was_on_the_screen(self):
        width, height = kvtest.screen_size()
        pattern = kvtest.Image.pattern(width, height)
        kvtest.show_on_root(pattern, self.work)
        app = self.start_app()
        # As a registered hotkey with id 0 would: the frame's message filter starts the capture.
        probe("post", "CKVFrameWnd", str(WM_HOTKEY), "0", "0")
        # The frame minimises, captures and comes back.
        kvtest.wait_until(kvtest.has_image, 10, "the capture (the zoom-in button enabled)")
        kvtest.wait_until(lambda: not kvtest.frame().iconic, 10, "the frame restored")
        frame = kvtest.find_win_window(cls="CKVFrameWnd")
        left, top, right, bottom = kvtest.child("CImageViewerWnd").rect
        # The monitor is larger than the viewer, so the viewer shows the image's top-left corner at 100 %.
        expected = pattern.crop(0, 0, right - left, bottom - top)
        shot = kvtest.poll(lambda: (lambda s: s.crop(left, top, right - left, bottom - top) == expected and s)(
            kvtest.screenshot()), 10, interval=0.2) or kvtest.screenshot()
        shot.save_png(os.path.join(self.work, "after-capture.png"))
        shown = shot.crop(left, top, right - left, bottom - top)
        self.assertIsNone(shown.first_difference(expected))
        kvtest.post_close(frame.hwnd)
        self.assertEqual(1, app.wait_exit())


if __name__ == "__main__":
    kvtest.main()
