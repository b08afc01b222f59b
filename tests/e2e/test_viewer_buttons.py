"""End to end: the tool strip, the viewer and the caption buttons of the real kestrava.exe, driven with
real X input (xdotool) on the test display. Needs DISPLAY and WINEPREFIX from the test environment;
KESTRAVA_BUILD names the build directory (default: build/ beside tests/)."""

import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("KESTRAVA_BUILD", os.path.join(ROOT, "build"))
EXE = os.path.join(BUILD, "kestrava.exe")
PROBE = os.path.join(BUILD, "kvprobe.exe")
BITMAPS = os.path.join(ROOT, "res", "bitmaps")
GREY = (245, 245, 245)


def run(*args, check=True):
    return subprocess.run(list(args), check=check, capture_output=True, text=True).stdout


def probe(*args):
    # Output through a file, not a pipe: a Wine process may leave helpers behind that hold a pipe open.
    with tempfile.TemporaryFile() as out:
        code = subprocess.call(["wine", PROBE, *args], stdin=subprocess.DEVNULL, stdout=out,
                               stderr=subprocess.DEVNULL)
        out.seek(0)
        return code, out.read().decode("utf-8", "replace").replace("\r", "")


def wait_for(condition, timeout=10.0, step=0.1):
    deadline = time.time() + timeout
    while True:
        value = condition()
        if value or time.time() > deadline:
            return value
        time.sleep(step)


class Screen:
    """The whole X screen as raw RGB, read with ImageMagick's import."""

    def __init__(self):
        out = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], check=True,
                             capture_output=True).stdout
        geometry = run("xdotool", "getdisplaygeometry").split()
        self.width, self.height = int(geometry[0]), int(geometry[1])
        self.data = out

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


def pattern(x, y):
    """The colour of the desktop background the tests capture: smooth, and different everywhere."""
    return ((x * 255) // 1919, (y * 255) // 1079, (x + 2 * y) % 256)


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


class ViewerAndButtons(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ("xdotool", "import", "display", "wine"):
            if shutil.which(tool) is None:
                raise unittest.SkipTest(tool + " is missing")
        if not os.environ.get("DISPLAY") or not os.path.exists(EXE) or not os.path.exists(PROBE):
            raise unittest.SkipTest("needs the test display and a build")
        # The Wine server and its services up front, so that no later process starts them.
        subprocess.call(["wineserver", "-p"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
        subprocess.call(["wine", "cmd", "/c", "exit"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
        geometry = run("xdotool", "getdisplaygeometry").split()
        cls.screen_size = (int(geometry[0]), int(geometry[1]))
        # Paint the desktop with the known pattern, so a capture of the bare screen can be checked.
        cls.tmp = tempfile.mkdtemp(prefix="kv-e2e-viewer-")
        width, height = cls.screen_size
        ppm = os.path.join(cls.tmp, "pattern.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (width, height))
            f.write(bytes(c for y in range(height) for x in range(width) for c in pattern(x, y)))
        cls.background = subprocess.Popen(["display", "-window", "root", ppm])
        cls.background.wait(timeout=60)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kv-e2e-work-", dir=self.tmp)
        self.app = subprocess.Popen(["wine", EXE], cwd=self.workdir, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        self.assertTrue(wait_for(lambda: probe("window", "CKVFrameWnd")[0] == 0, timeout=20), "no main window")
        time.sleep(0.5)

    def tearDown(self):
        if self.app.poll() is None:
            probe("post", "CKVFrameWnd", "0x10", "0", "0")  # WM_CLOSE
            try:
                self.app.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()

    # Geometry as the application sees it.
    def frame_rect(self):
        fields = probe("window", "CKVFrameWnd")[1].split()
        return tuple(int(v) for v in fields[1:5]), fields[5:8]

    def child(self, class_name, index=0):
        found = [line.split() for line in probe("children", "CKVFrameWnd")[1].splitlines()
                 if line.split()[1:2] == [class_name]]
        fields = found[index]
        return tuple(int(v) for v in fields[2:6]), fields[6] == "1"

    def click_at(self, x, y):
        run("xdotool", "mousemove", str(x), str(y))
        time.sleep(0.2)
        run("xdotool", "click", "1")

    def click_child(self, class_name):
        (left, top, right, bottom), enabled = self.child(class_name)
        self.click_at((left + right) // 2, (top + bottom) // 2)

    def park_mouse(self):
        """Over the title band, away from the buttons, so that no hover or tooltip shows."""
        (left, top, right, _), _ = self.frame_rect()
        run("xdotool", "mousemove", str(left + 300), str(top + 10))
        time.sleep(0.8)

    def viewer_matches(self, expected, tolerance=0, step=23):
        """Fraction of sampled viewer pixels that match expected(x, y) in viewer coordinates."""
        (left, top, right, bottom), _ = self.child("CImageViewerWnd")
        screen = Screen()
        good = total = 0
        for y in range(0, bottom - top, step):
            for x in range(0, right - left, step):
                want = expected(x, y)
                total += 1
                good += want is not None and close(screen.at(left + x, top + y), want, tolerance)
        return good / total

    def test_capture_zoom_pan_maximize_close(self):
        # Before any image only the capture buttons, Environment and About can be used.
        enabled = [self.child(name)[1] for name in ("CCaptureFullScreenButton", "CZoomInButton", "CCopyButton")]
        self.assertEqual([True, False, False], enabled)

        self.click_child("CCaptureFullScreenButton")
        self.assertTrue(wait_for(lambda: self.child("CZoomInButton")[1], timeout=10), "no image arrived")
        _, state = self.frame_rect()
        self.assertEqual("0", state[1], "the frame stays minimized")
        self.park_mouse()
        # At 100 percent the viewer shows the top-left corner of the capture: the bare desktop.
        self.assertGreater(self.viewer_matches(pattern), 0.99)

        # The wheel zooms out in 5 percent steps until the capture fits and stands centred.
        (vl, vt, vr, vb), _ = self.child("CImageViewerWnd")
        vw, vh = vr - vl, vb - vt
        run("xdotool", "mousemove", str((vl + vr) // 2), str((vt + vb) // 2))
        for _ in range(12):
            run("xdotool", "click", "5")
            time.sleep(0.05)
        time.sleep(0.5)
        zoom = 0.40
        sw, sh = self.screen_size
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

        # Wheel over the tool strip reaches the viewer through the frame: back to 100 percent.
        (tl, tt, tr, tb), _ = self.child("KVToolWnd")
        run("xdotool", "mousemove", str(tr - 40), str((tt + tb) // 2))
        for _ in range(12):
            run("xdotool", "click", "4")
            time.sleep(0.05)
        self.park_mouse()
        self.assertGreater(self.viewer_matches(pattern), 0.99)

        # Dragging grasps the picture: pulling it 100 left and 50 up shows the capture from (100, 50).
        x0, y0 = (vl + vr) // 2, (vt + vb) // 2
        run("xdotool", "mousemove", str(x0), str(y0), "mousedown", "1")
        for i in range(1, 11):
            run("xdotool", "mousemove", str(x0 - 10 * i), str(y0 - 5 * i))
            time.sleep(0.03)
        run("xdotool", "mouseup", "1")
        self.park_mouse()
        self.assertGreater(self.viewer_matches(lambda x, y: pattern(x + 100, y + 50)), 0.99)

        # Maximize: the work area, and the button turns into "Restore down" with its own pictures.
        self.click_child("CMaximizeWindowButton")
        work = tuple(int(v) for v in probe("workarea")[1].split())
        self.assertTrue(wait_for(lambda: self.frame_rect()[0] == work, timeout=5), self.frame_rect())
        self.assertEqual("1", self.frame_rect()[1][2])
        self.park_mouse()
        self.assert_button_shows("CMaximizeWindowButton", "146.bmp")
        self.click_child("CMaximizeWindowButton")
        self.assertTrue(wait_for(lambda: self.frame_rect()[1][2] == "0", timeout=5))
        self.park_mouse()
        self.assert_button_shows("CMaximizeWindowButton", "143.bmp")

        # Close: the process ends with exit code 1.
        self.click_child("CCloseWindowButton")
        self.assertEqual(1, self.app.wait(timeout=15))

    def test_hover_shows_the_hover_picture(self):
        self.park_mouse()
        self.assert_button_shows("CCaptureRegionButton", "162.bmp")
        (left, top, right, bottom), _ = self.child("CCaptureRegionButton")
        run("xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2))
        self.assertTrue(wait_for(lambda: self.button_shows("CCaptureRegionButton", "161.bmp", rows=20), timeout=3))
        self.park_mouse()
        self.assertTrue(wait_for(lambda: self.button_shows("CCaptureRegionButton", "162.bmp"), timeout=3))

    def button_shows(self, class_name, bitmap, rows=None):
        (left, top, right, bottom), _ = self.child(class_name)
        picture = read_bmp(os.path.join(BITMAPS, bitmap))
        screen = Screen()
        rows = rows or len(picture)
        return all(screen.at(left + x, top + y) == picture[y][x]
                   for y in range(rows) for x in range(len(picture[0])))

    def assert_button_shows(self, class_name, bitmap):
        self.assertTrue(wait_for(lambda: self.button_shows(class_name, bitmap), timeout=3),
                        class_name + " does not show " + bitmap)


if __name__ == "__main__":
    unittest.main()
