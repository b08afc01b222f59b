"""Region capture on both monitors of a two-monitor desktop, driven with real X input: a drag that ends
on a monitor's first or last column or row takes that column or row in, on all four edges of each.

The shared test display has one monitor. The script therefore starts a nested X server on it with two
screens joined by Xinerama (Xephyr, 1920 x 1080 at the origin and 1280 x 1024 to its right), openbox on
that, and Wine in a copy of the test prefix told to read the monitors from Xinerama; it then runs its
tests there and stops all of it again.
"""

import os
import shutil
import subprocess
import tempfile

import kvtest
from kvtest import CAPTURE_REGION, AppSteps, frame

MONITORS = [(0, 0, 1920, 1080), (1920, 0, 3200, 1024)]
WIDE, HIGH = 220, 150  # the dragged rectangle's size, away from the edge it ends on

OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
  <theme><keepBorder>no</keepBorder></theme>
  <keyboard></keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
"""


class TwoMonitorDesktop:
    """Xephyr with two Xinerama screens on the current display, openbox on it, and a Wine prefix copy
    that sees both monitors. start() points DISPLAY and WINEPREFIX of this process at them."""

    def __init__(self):
        self.run_dir = tempfile.mkdtemp(prefix="kv-two-monitors-")
        self.procs = []
        self.env_before = {k: os.environ.get(k) for k in ("DISPLAY", "WINEPREFIX")}

    def spawn(self, args, **kwargs):
        proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True, **kwargs)
        self.procs.append(proc)
        return proc

    def start(self):
        read_end, write_end = os.pipe()
        self.spawn(["Xephyr", "+xinerama", "-screen", "1920x1080", "-screen", "1280x1024", "-nolisten", "tcp",
                    "-noreset", "-displayfd", str(write_end)], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as displayfd:
            number = displayfd.readline().strip()
        if not number:
            raise kvtest.HarnessError("Xephyr did not start")
        os.environ["DISPLAY"] = ":" + number
        rc = os.path.join(self.run_dir, "openbox-rc.xml")
        with open(rc, "w") as f:
            f.write(OPENBOX_RC)
        self.spawn(["openbox", "--sm-disable", "--config-file", rc])
        kvtest.wait_until(lambda: "window id" in kvtest.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                          10, "openbox managing the nested display")
        kvtest.run(["xset", "r", "off"])

        base = self.env_before["WINEPREFIX"]
        if not base:
            raise kvtest.HarnessError("WINEPREFIX is not set: run inside scripts/with-test-env.sh")
        prefix = os.path.join(os.path.dirname(base), "prefix-two-monitors")
        ready = os.path.join(prefix, ".kestrava-two-monitors-ready")
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.environ["WINEPREFIX"] = prefix
        if not os.path.exists(ready):
            shutil.rmtree(prefix, ignore_errors=True)
            subprocess.run(["cp", "-a", base, prefix], check=True)
            # With XRandR Wine reports the nested server's one output; Xinerama gives the two screens.
            subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "UseXRandR", "/d", "N", "/f"],
                           check=True, timeout=120, **quiet)
            subprocess.run(["wineserver", "-w"], timeout=120, **quiet)
            open(ready, "w").close()
        subprocess.run(["wineserver", "-p10"], timeout=60, **quiet)
        subprocess.run(["wine", "cmd", "/c", "exit"], timeout=120, **quiet)
        monitors = [tuple(int(v) for v in line.split()) for line in
                    kvtest.run(kvtest.wine_command(os.path.join(kvtest.BUILD_DIR, "kvprobe.exe"), "monitors"))
                    .splitlines() if line.strip()]
        if sorted(monitors) != MONITORS:
            raise kvtest.HarnessError(f"Wine sees the monitors {monitors}, not {MONITORS}")

    def stop(self):
        subprocess.run(["wineserver", "-k"], timeout=30, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(timeout=10)
        for key, value in self.env_before.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
        shutil.rmtree(self.run_dir, ignore_errors=True)


class RegionAtTheMonitorEdges(AppSteps):
    def setUp(self):
        super().setUp()
        # (xdotool gives the size of the first Xinerama screen only)
        self.assertIn("dimensions:    3200x1080 pixels", kvtest.run(["xdpyinfo"]))
        self.pattern = kvtest.Image.pattern(3200, 1080)
        kvtest.show_on_root(self.pattern, self.work)

    def put_frame_on(self, monitor):
        """Drags the frame by its title band until it stands on the monitor, as a user moves it."""
        left, top = frame().rect[:2]
        target = (monitor[0] + 60, monitor[1] + 40)
        if (left, top) == target:
            return
        kvtest.drag(left + 300, top + 12, target[0] + 300, target[1] + 12, steps=20)
        kvtest.wait_until(lambda: frame().rect[:2] == target, 10, f"the frame moved to {target}")

    def capture_region(self, start, end):
        self.settle()
        self.click_tool(CAPTURE_REGION)
        overlay = kvtest.find_win_window(cls="CTemparyScreenWnd", timeout=15)
        kvtest.wait_until(lambda: kvtest.find_win_window(cls="CTemparyScreenWnd").rect == self.monitor, 10,
                          f"the overlay over the monitor {self.monitor}, not {overlay.rect}")
        kvtest.drag(*start, *end, steps=8, delay=0.04)
        kvtest.wait_until(lambda: not kvtest.visible_windows("CTemparyScreenWnd"), 10, "the overlay closed")
        kvtest.wait_until(lambda: not frame().iconic, 10, "the frame restored")
        self.park_mouse()

    def viewer_picture(self):
        """What the viewer shows on its plain background: (left, top, image) of the smallest rectangle that
        holds every pixel of another colour, or None."""
        rect = kvtest.child("CImageViewerWnd").rect
        # The frame is wider than the second monitor: only the part on the screen is looked at.
        right, bottom = min(rect[2], 3200), min(rect[3], 1080)
        view = kvtest.screenshot().crop(rect[0], rect[1], right - rect[0], bottom - rect[1])
        plain = view.pixel(0, 0)
        stride = view.width * 3
        rows = [y for y in range(view.height)
                if view.data[y * stride:(y + 1) * stride] != bytes(plain) * view.width]
        if not rows:
            return None
        columns = [x for x in range(view.width)
                   if any(view.pixel(x, y) != plain for y in range(rows[0], rows[-1] + 1, 7))
                   or view.pixel(x, rows[0]) != plain or view.pixel(x, rows[-1]) != plain]
        return view.crop(columns[0], rows[0], columns[-1] + 1 - columns[0], rows[-1] + 1 - rows[0])

    def assert_viewer_shows(self, left, top, width, height, what):
        """The current image is exactly the pattern's rectangle, as the viewer shows it at 100 percent."""
        expected = self.pattern.crop(left, top, width, height)
        try:
            kvtest.wait_until(lambda: self.viewer_picture() == expected, 10,
                              f"the viewer showing {width} x {height} from ({left}, {top})")
        except kvtest.HarnessError:
            shown = self.viewer_picture()
            kvtest.screenshot(os.path.join(self.work, f"{what}.png"))
            self.fail(f"{what}: the viewer shows {shown and shown.size}, not {width} x {height} from ({left}, {top})"
                      f"{'' if not shown or shown.size != expected.size else ', first difference ' + str(shown.first_difference(expected))}")

    def test_a_drag_onto_each_edge_of_each_monitor_takes_the_edge_in(self):
        app = self.start()
        for monitor in MONITORS:
            self.monitor = monitor
            self.put_frame_on(monitor)
            left, top, right, bottom = monitor
            mid_x, mid_y = (left + right) // 2, (top + bottom) // 2
            # (name, start, end, captured rectangle as left, top, width, height); each drag is made the
            # other way round as well. The last column is right - 1, the last row bottom - 1.
            cases = [
                ("left", (left + WIDE, mid_y), (left, mid_y + HIGH), (left, mid_y, WIDE, HIGH)),
                ("top", (mid_x, top + HIGH), (mid_x + WIDE, top), (mid_x, top, WIDE, HIGH)),
                ("right", (right - 1 - WIDE, mid_y), (right - 1, mid_y + HIGH), (right - 1 - WIDE, mid_y, WIDE + 1, HIGH)),
                ("bottom", (mid_x, bottom - 1 - HIGH), (mid_x + WIDE, bottom - 1),
                 (mid_x, bottom - 1 - HIGH, WIDE, HIGH + 1)),
                ("bottom-right", (right - 1 - WIDE, bottom - 1 - HIGH), (right - 1, bottom - 1),
                 (right - 1 - WIDE, bottom - 1 - HIGH, WIDE + 1, HIGH + 1)),
            ]
            for name, start, end, captured in cases:
                for first, second in ((start, end), (end, start)):
                    what = f"monitor {monitor} {name} from {first}"
                    with self.subTest(what):
                        self.capture_region(first, second)
                        self.assert_viewer_shows(*captured, what.replace(" ", "_").replace(",", ""))
        self.close(app)


if __name__ == "__main__":
    desktop = TwoMonitorDesktop()
    try:
        desktop.start()
        kvtest.main()
    finally:
        desktop.stop()
