"""The tool strip, the viewer and the caption buttons of the real kestrava.exe, driven like a user with
real X input: capture, wheel zoom, drag pan, hover pictures, maximize/restore and close."""
import kvtest
from kvtest import (CAPTURE_FULL_SCREEN, CAPTURE_REGION, CLOSE, COPY, MAXIMIZE, RESTORE, ZOOM_IN, button, child, frame,
                    wait_until)

GREY = (245, 245, 245)


def pattern(x, y):
    """The desktop background the tests capture: smooth, so that zoomed pixels can be compared."""
    return ((x * 255) // 1919, (y * 255) // 1079, (x + 2 * y) % 256)


def close(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


class ViewerAndButtons(kvtest.TestCase):
    def setUp(self):
        super().setUp()
        self.screen_size = kvtest.screen_size()
        kvtest.show_on_root(kvtest.Image.from_function(*self.screen_size, pattern), self.work)
        self.addCleanup(kvtest.clear_root)
        self.app = self.start_app()
        kvtest.wait_ready()

    def click_button(self, command):
        left, top, right, bottom = button(command).rect
        kvtest.mouse_move((left + right) // 2, (top + bottom) // 2)
        kvtest.run(["xdotool", "click", "1"])

    def viewer_matches(self, expected, tolerance=0, step=23):
        """Fraction of sampled viewer pixels that match expected(x, y) in viewer coordinates (None: any)."""
        left, top, right, bottom = child("CImageViewerWnd").rect
        screen = kvtest.screenshot()
        good = total = 0
        for y in range(0, bottom - top, step):
            for x in range(0, right - left, step):
                want = expected(x, y)
                total += 1
                good += want is None or close(screen.pixel(left + x, top + y), want, tolerance)
        return good / total

    def wait_viewer_matches(self, expected, fraction, what, tolerance=0, step=23):
        wait_until(lambda: self.viewer_matches(expected, tolerance, step) > fraction, 10, f"the viewer showing {what}",
                   interval=0.2)

    def button_shows(self, command, bitmap, rows=None):
        left, top = button(command).rect[:2]
        picture = kvtest.read_bmp(kvtest.picture_file(int(bitmap.split(".")[0])))
        screen = kvtest.screenshot()
        rows = rows or len(picture)
        return all(screen.pixel(left + x, top + y) == picture[y][x]
                   for y in range(rows) for x in range(len(picture[0])))

    def assert_button_shows(self, command, bitmap, rows=None):
        wait_until(lambda: self.button_shows(command, bitmap, rows), 3, f"{command!r} showing {bitmap}")

    def wait_captured(self):
        wait_until(kvtest.has_image, 10, "the image arrived")
        wait_until(lambda: not frame().iconic, 5, "the frame back from minimized")

    def test_capture_zoom_pan_maximize_close(self):
        # Before any image only the capture buttons, Environment and About can be used.
        enabled = [button(command).enabled for command in (CAPTURE_FULL_SCREEN, ZOOM_IN, COPY)]
        self.assertEqual([True, False, False], enabled)

        self.click_button(CAPTURE_FULL_SCREEN)
        self.wait_captured()
        kvtest.settle()
        # At 100 percent the viewer shows the top-left corner of the capture: the bare desktop.
        self.wait_viewer_matches(pattern, 0.99, "the capture at 100 percent")

        # The wheel zooms out in 5 percent steps until the capture fits and stands centred.
        vl, vt, vr, vb = child("CImageViewerWnd").rect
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

        kvtest.settle()
        self.wait_viewer_matches(centred, 0.9, f"the capture centred at {percent} percent", tolerance=12, step=17)

        # The wheel over the tool strip reaches the viewer through the frame: back to 100 percent.
        tl, tt, tr, tb = child("KVToolWnd").rect
        kvtest.click(tr - 40, (tt + tb) // 2, button=4, count=(100 - percent) // 5)
        kvtest.settle()
        self.wait_viewer_matches(pattern, 0.99, "the capture back at 100 percent")

        # Dragging grasps the picture: pulling it 100 left and 50 up shows the capture from (100, 50).
        x0, y0 = (vl + vr) // 2, (vt + vb) // 2
        kvtest.drag(x0, y0, x0 - 100, y0 - 50)
        kvtest.settle()
        self.wait_viewer_matches(lambda x, y: pattern(x + 100, y + 50), 0.99, "the capture from (100, 50)")

        # Maximize: the work area, and the button turns into "Restore down" with its own pictures.
        self.click_button(MAXIMIZE)
        work = tuple(int(v) for v in kvtest.probe("workarea").split())
        wait_until(lambda: frame().rect == work, 5, f"the frame maximized to the work area {work}")
        self.assertEqual(1, frame().maximized)
        kvtest.settle()
        self.assert_button_shows(RESTORE, "146.bmp")
        left, top, right, bottom = button(RESTORE).rect
        kvtest.mouse_move((left + right) // 2, (top + bottom) // 2)
        self.assert_button_shows(RESTORE, "145.bmp", rows=kvtest.px(8))
        kvtest.run(["xdotool", "click", "1"])
        wait_until(lambda: not frame().maximized, 5, "the frame restored")
        kvtest.settle()
        self.assert_button_shows(MAXIMIZE, "143.bmp")

        # Close: the process ends with exit code 1.
        self.click_button(CLOSE)
        self.assertEqual(1, self.app.wait_exit())

    def test_a_burst_of_zoom_keys_leaves_the_window_answering(self):
        # Sixty Ctrl+Plus as fast as the keyboard sends them, then Ctrl+1: the viewer is back at 100
        # percent within moments, not after drawing the smooth picture of every step in between.
        self.click_button(CAPTURE_FULL_SCREEN)
        self.wait_captured()
        kvtest.settle()
        kvtest.activate(kvtest.find_win_window(cls=kvtest.FRAME_CLASS).xid)
        kvtest.run(["xdotool", "key", "--delay", "5", "--repeat", "60", "--repeat-delay", "5", "ctrl+KP_Add"])
        kvtest.key("ctrl+KP_1")
        self.wait_viewer_matches(pattern, 0.99, "the capture back at 100 percent")

    def test_hover_shows_the_hover_picture(self):
        kvtest.settle()
        self.assert_button_shows(CAPTURE_REGION, "162.bmp")
        left, top, right, bottom = button(CAPTURE_REGION).rect
        kvtest.mouse_move((left + right) // 2, (top + bottom) // 2)
        # A tooltip may come up over the lower part.
        self.assert_button_shows(CAPTURE_REGION, "161.bmp", rows=kvtest.px(20))
        kvtest.park_mouse()
        self.assert_button_shows(CAPTURE_REGION, "162.bmp")


if __name__ == "__main__":
    kvtest.main()
