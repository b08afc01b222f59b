"""The tool strip, the viewer and the caption buttons of the real kestrava.exe, driven like a user with
real X input: capture, wheel zoom, drag pan, hover pictures, maximize/restore and close."""
import struct
import time

import kvtest
from kvfixtures import probe

GREY = (245, 245, 245)


def pattern(x, y):
    """The desktop background the tests capture: smooth, so that zoomed pixels can be compared."""
    return ((x * 255) // 1919, (y * 255) // 1079, (x + 2 * y) % 256)


def pattern_image(width, height):
    return kvtest.Image(width, height, bytes(c for y in range(height) for x in range(width) for c in pattern(x, y)))


def wait_for(condition, timeout=10.0, step=0.1):
    deadline = time.time() + timeout
    while True:
        value = condition()
        if value or time.time() > deadline:
            return value
        time.sleep(step)


def read_bmp(path):
    """A 24-bit bottom-up BMP as rows of (r, g, b), top row first."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert bits == 24, path
    stride = (width * 3 + 3) & ~3
    rows = []
    for row in range(abs(height)):
        source = height - 1 - row if height > 0 else row
        start = offset + source * stride
        rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x]) for x in range(width)])
    return rows


def close(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


class ViewerAndButtons(kvtest.TestCase):
    def setUp(self):
        super().setUp()
        self.screen_size = kvtest.screen_size()
        kvtest.show_on_root(pattern_image(*self.screen_size), self.work)
        self.addCleanup(kvtest.clear_root)
        self.app = self.start_app()
        time.sleep(0.5)

    # Geometry as the application sees it.
    def frame_rect(self):
        fields = probe("window", "CKVFrameWnd").split()
        return tuple(int(v) for v in fields[1:5]), fields[5:8]

    def child(self, class_name):
        found = [line.split() for line in probe("children", "CKVFrameWnd").splitlines()
                 if line.split()[1:2] == [class_name]]
        self.assertTrue(found, "no child window " + class_name)
        fields = found[0]
        return tuple(int(v) for v in fields[2:6]), fields[6] == "1"

    def click_child(self, class_name):
        (left, top, right, bottom), _ = self.child(class_name)
        kvtest.mouse_move((left + right) // 2, (top + bottom) // 2)
        time.sleep(0.2)
        kvtest.run(["xdotool", "click", "1"])

    def park_mouse(self):
        """Over the title band, away from the buttons, so that no hover or tooltip shows."""
        (left, top, _, _), _ = self.frame_rect()
        kvtest.mouse_move(left + 300, top + 10)
        time.sleep(0.8)

    def viewer_matches(self, expected, tolerance=0, step=23):
        """Fraction of sampled viewer pixels that match expected(x, y) in viewer coordinates (None: any)."""
        (left, top, right, bottom), _ = self.child("CImageViewerWnd")
        screen = kvtest.screenshot()
        good = total = 0
        for y in range(0, bottom - top, step):
            for x in range(0, right - left, step):
                want = expected(x, y)
                total += 1
                good += want is None or close(screen.pixel(left + x, top + y), want, tolerance)
        return good / total

    def button_shows(self, class_name, bitmap, rows=None):
        (left, top, _, _), _ = self.child(class_name)
        picture = read_bmp(kvtest.picture_file(int(bitmap.split(".")[0])))
        screen = kvtest.screenshot()
        rows = rows or len(picture)
        return all(screen.pixel(left + x, top + y) == picture[y][x]
                   for y in range(rows) for x in range(len(picture[0])))

    def assert_button_shows(self, class_name, bitmap, rows=None):
        self.assertTrue(wait_for(lambda: self.button_shows(class_name, bitmap, rows), timeout=3),
                        class_name + " does not show " + bitmap)

    def test_capture_zoom_pan_maximize_close(self):
        # Before any image only the capture buttons, Environment and About can be used.
        enabled = [self.child(name)[1] for name in ("CCaptureFullScreenButton", "CZoomInButton", "CCopyButton")]
        self.assertEqual([True, False, False], enabled)

        self.click_child("CCaptureFullScreenButton")
        self.assertTrue(wait_for(lambda: self.child("CZoomInButton")[1], timeout=10), "no image arrived")
        self.assertTrue(wait_for(lambda: self.frame_rect()[1][1] == "0", timeout=5), "the frame stays minimized")
        self.park_mouse()
        # At 100 percent the viewer shows the top-left corner of the capture: the bare desktop.
        self.assertGreater(self.viewer_matches(pattern), 0.99)

        # The wheel zooms out in 5 percent steps until the capture fits and stands centred.
        (vl, vt, vr, vb), _ = self.child("CImageViewerWnd")
        vw, vh = vr - vl, vb - vt
        sw, sh = self.screen_size
        # 40 percent, or less where a scaled display leaves the viewer smaller.
        percent = next(p for p in range(40, 0, -5) if sh * p // 100 < vh - 4 and sw * p // 100 < vw - 4)
        kvtest.click((vl + vr) // 2, (vt + vb) // 2, button=5, count=(100 - percent) // 5)
        zoom = percent / 100
        scaled_w, scaled_h = int(sw * zoom), int(sh * zoom)
        self.assertLess(scaled_h, vh, "the test needs the zoomed capture to fit")
        left, top = vw // 2 - scaled_w // 2, vh // 2 - scaled_h // 2

        def centred(x, y):
            if x < left - 1 or x > left + scaled_w or y < top - 1 or y > top + scaled_h:
                return GREY
            if left + 2 <= x < left + scaled_w - 2 and top + 2 <= y < top + scaled_h - 2:
                return pattern(int((x - left) / zoom), int((y - top) / zoom))
            return None  # the edges themselves may blend

        self.park_mouse()
        self.assertGreater(self.viewer_matches(centred, tolerance=12, step=17), 0.9)

        # The wheel over the tool strip reaches the viewer through the frame: back to 100 percent.
        (tl, tt, tr, tb), _ = self.child("KVToolWnd")
        kvtest.click(tr - 40, (tt + tb) // 2, button=4, count=(100 - percent) // 5)
        self.park_mouse()
        self.assertGreater(self.viewer_matches(pattern), 0.99)

        # Dragging grasps the picture: pulling it 100 left and 50 up shows the capture from (100, 50).
        x0, y0 = (vl + vr) // 2, (vt + vb) // 2
        kvtest.drag(x0, y0, x0 - 100, y0 - 50)
        self.park_mouse()
        self.assertGreater(self.viewer_matches(lambda x, y: pattern(x + 100, y + 50)), 0.99)

        # Maximize: the work area, and the button turns into "Restore down" with its own pictures.
        self.click_child("CMaximizeWindowButton")
        work = tuple(int(v) for v in probe("workarea").split())
        self.assertTrue(wait_for(lambda: self.frame_rect()[0] == work, timeout=5), self.frame_rect())
        self.assertEqual("1", self.frame_rect()[1][2])
        self.park_mouse()
        self.assert_button_shows("CMaximizeWindowButton", "146.bmp")
        (left, top, right, bottom), _ = self.child("CMaximizeWindowButton")
        kvtest.mouse_move((left + right) // 2, (top + bottom) // 2)
        self.assert_button_shows("CMaximizeWindowButton", "145.bmp", rows=kvtest.px(8))
        kvtest.run(["xdotool", "click", "1"])
        self.assertTrue(wait_for(lambda: self.frame_rect()[1][2] == "0", timeout=5))
        self.park_mouse()
        self.assert_button_shows("CMaximizeWindowButton", "143.bmp")

        # Close: the process ends with exit code 1.
        self.click_child("CCloseWindowButton")
        self.assertEqual(1, self.app.wait_exit())

    def test_a_burst_of_zoom_keys_leaves_the_window_answering(self):
        # Sixty Ctrl+Plus as fast as the keyboard sends them, then Ctrl+1: the viewer is back at 100
        # percent within moments, not after drawing the smooth picture of every step in between.
        self.click_child("CCaptureFullScreenButton")
        self.assertTrue(wait_for(lambda: self.child("CZoomInButton")[1], timeout=10), "no image arrived")
        self.assertTrue(wait_for(lambda: self.frame_rect()[1][1] == "0", timeout=5), "the frame stays minimized")
        self.park_mouse()
        kvtest.activate(kvtest.find_win_window(cls="CKVFrameWnd").xid)
        kvtest.run(["xdotool", "key", "--delay", "5", "--repeat", "60", "--repeat-delay", "5", "ctrl+KP_Add"])
        kvtest.key("ctrl+KP_1")
        self.assertTrue(wait_for(lambda: self.viewer_matches(pattern) > 0.99, timeout=10),
                        "the viewer is not back at 100 percent")

    def test_hover_shows_the_hover_picture(self):
        self.park_mouse()
        self.assert_button_shows("CCaptureRegionButton", "162.bmp")
        (left, top, right, bottom), _ = self.child("CCaptureRegionButton")
        kvtest.mouse_move((left + right) // 2, (top + bottom) // 2)
        # A tooltip may come up over the lower part.
        self.assert_button_shows("CCaptureRegionButton", "161.bmp", rows=kvtest.px(20))
        self.park_mouse()
        self.assert_button_shows("CCaptureRegionButton", "162.bmp")


if __name__ == "__main__":
    kvtest.main()
