"""Helpers for Kestrava's end-to-end tests: start the real kestrava.exe under Wine, find its windows,
drive mouse and keyboard with xdotool, read the screen with ImageMagick.

Scripts run under ctest inside scripts/with-test-env.sh, which provides DISPLAY, WINEPREFIX and the
rest; CMake (cmake/KestravaTests.cmake) gives them:
  KV_EXE          kestrava.exe            KV_TESTS_EXE   kestrava-tests.exe
  KV_BUILD_DIR    the build tree          KV_SOURCE_DIR  the source tree
  KV_TEST_NAME    the test's name         KV_WINE        the Wine launcher (empty on Windows)
  KV_WININFO_EXE  the Win32 window lister (tests/e2e/wininfo.cpp)

Every call that waits has a timeout and fails with a message that says what was awaited.
"""

import os
import shutil
import signal
import struct
import subprocess
import time
import unittest
import zlib

EXE = os.environ.get("KV_EXE", "")
TESTS_EXE = os.environ.get("KV_TESTS_EXE", "")
BUILD_DIR = os.environ.get("KV_BUILD_DIR", os.getcwd())
SOURCE_DIR = os.environ.get("KV_SOURCE_DIR", "")
TEST_NAME = os.environ.get("KV_TEST_NAME", "adhoc")
WINE = os.environ.get("KV_WINE", shutil.which("wine") or "")
WININFO_EXE = os.environ.get("KV_WININFO_EXE", "")

FRAME_CLASS = "CKVFrameWnd"
# The DPI the test runs at (KV_DPI): Wine's LogPixels in a prefix of its own, see use_dpi_prefix().
DPI = int(os.environ.get("KV_DPI", "96") or "96")


class HarnessError(AssertionError):
    """A step of the harness itself failed (a tool did not answer, a wait timed out)."""


def run(args, timeout=20, check=True, input=None):
    """Runs a command and returns its stdout as text (\\r removed)."""
    try:
        done = subprocess.run(args, input=input, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout, check=False)
    except subprocess.TimeoutExpired:
        raise HarnessError(f"timed out after {timeout} s: {' '.join(map(str, args))}") from None
    if check and done.returncode != 0:
        raise HarnessError(f"exit code {done.returncode}: {' '.join(map(str, args))}\n"
                           f"{done.stderr.decode(errors='replace').strip()}")
    return done.stdout.decode(errors="replace").replace("\r", "")


def run_bytes(args, timeout=20):
    try:
        done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise HarnessError(f"timed out after {timeout} s: {' '.join(map(str, args))}") from None
    if done.returncode != 0:
        raise HarnessError(f"exit code {done.returncode}: {' '.join(map(str, args))}\n"
                           f"{done.stderr.decode(errors='replace').strip()}")
    return done.stdout


def wine_command(exe, *args):
    return ([WINE] if WINE else []) + [exe] + [str(a) for a in args]


def wait_until(predicate, timeout, what, interval=0.05):
    """Polls predicate() until it returns something truthy, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise HarnessError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def fresh_dir(*parts):
    """An empty folder KV_BUILD_DIR/e2e-work/<parts...>."""
    path = os.path.join(BUILD_DIR, "e2e-work", *parts)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


# --- images -----------------------------------------------------------------------------------------

class Image:
    """An RGB image, 3 bytes per pixel, rows top to bottom."""

    def __init__(self, width, height, data):
        if len(data) != width * height * 3:
            raise ValueError(f"{width}x{height} image needs {width * height * 3} bytes, got {len(data)}")
        self.width, self.height, self.data = width, height, bytes(data)

    @property
    def size(self):
        return (self.width, self.height)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, x, y, width, height):
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            raise ValueError(f"crop {width}x{height}+{x}+{y} outside {self.width}x{self.height}")
        rows = [self.data[((y + r) * self.width + x) * 3:((y + r) * self.width + x + width) * 3]
                for r in range(height)]
        return Image(width, height, b"".join(rows))

    def __eq__(self, other):
        return isinstance(other, Image) and self.size == other.size and self.data == other.data

    def first_difference(self, other):
        """(x, y, mine, theirs) of the first differing pixel, or None when equal."""
        if self.size != other.size:
            raise ValueError(f"sizes differ: {self.size} and {other.size}")
        if self.data == other.data:
            return None
        for i in range(0, len(self.data), 3):
            if self.data[i:i + 3] != other.data[i:i + 3]:
                p = i // 3
                return (p % self.width, p // self.width, tuple(self.data[i:i + 3]), tuple(other.data[i:i + 3]))
        return None

    def count_pixels(self, rgb):
        target = bytes(rgb)
        return sum(1 for i in range(0, len(self.data), 3) if self.data[i:i + 3] == target)

    def save_png(self, path):
        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        stride = self.width * 3
        raw = b"".join(b"\0" + self.data[r * stride:(r + 1) * stride] for r in range(self.height))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))
        return path

    @staticmethod
    def from_ppm(blob):
        # P6 header: magic, width, height, maxval, each followed by whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while blob[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not blob[pos:pos + 1].isspace():
                pos += 1
            fields.append(blob[start:pos])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise HarnessError(f"unexpected image header {fields}")
        width, height = int(fields[1]), int(fields[2])
        return Image(width, height, blob[pos + 1:pos + 1 + width * height * 3])

    @staticmethod
    def load(path):
        """Reads any file ImageMagick understands (PNG, BMP...)."""
        return Image.from_ppm(run_bytes(["convert", path, "-depth", "8", "ppm:-"]))

    @staticmethod
    def pattern(width, height):
        """A pattern in which nearby pixels differ and no two 256x256 blocks look alike."""
        rows = []
        for y in range(height):
            row = bytearray(width * 3)
            for x in range(width):
                row[x * 3] = x & 0xFF
                row[x * 3 + 1] = y & 0xFF
                row[x * 3 + 2] = ((x >> 8) * 40 + (y >> 8) * 90 + ((x ^ y) & 0x0F) * 8) & 0xFF
            rows.append(bytes(row))
        return Image(width, height, b"".join(rows))


def screenshot(save_as=None, window="root"):
    """The screen (or an X window id) as read by ImageMagick, independent of Wine."""
    # import walks the window tree and fails with BadWindow when a window vanishes meanwhile: retry.
    for attempt in range(3):
        try:
            image = Image.from_ppm(run_bytes(["import", "-silent", "-window", str(window), "-depth", "8",
                                              "ppm:-"]))
            break
        except HarnessError:
            if attempt == 2:
                raise
            time.sleep(0.2)
    if save_as:
        image.save_png(save_as)
    return image


def screen_size():
    w, h = run(["xdotool", "getdisplaygeometry"]).split()
    return int(w), int(h)


def pixel_on_screen(x, y):
    return screenshot_area(x, y, 1, 1).pixel(0, 0)


def screenshot_area(x, y, width, height):
    return screenshot().crop(x, y, width, height)


def show_on_root(image, work_dir):
    """Paints the image as the X root window's background (seen wherever no window covers it)."""
    path = image.save_png(os.path.join(work_dir, "root-pattern.png"))
    # display exits with 1 even when it has set the background, so the screen is checked instead.
    run(["display", "-window", "root", path], timeout=30, check=False)
    x, y = image.width // 2, image.height // 2
    wait_until(lambda: pixel_on_screen(x, y) == image.pixel(x, y), 5, "the root pattern on screen")
    return path


class ImageWindow:
    """A native X window (ImageMagick's display) showing an image with its top-left corner at (x, y);
    the window manager gives it no frame. Use as a context manager or call close()."""

    _count = 0

    def __init__(self, image, work_dir, x=0, y=0, timeout=10):
        ImageWindow._count += 1
        title = f"kvtest-image-{os.getpid()}-{ImageWindow._count}"
        path = image.save_png(os.path.join(work_dir, title + ".png"))
        self.proc = subprocess.Popen(["display", "-title", title, "-geometry", f"+{x}+{y}", path],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            self.xid = wait_until(lambda: x_search(name=f"^{title}$"), timeout, f"window {title}")[0]
            wait_until(lambda: x_geometry(self.xid)[:2] == (x, y), timeout, f"window {title} at {x},{y}")
        except HarnessError:
            self.close()
            raise

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def clear_root():
    run(["xsetroot", "-solid", "black"])


# --- X windows --------------------------------------------------------------------------------------

def x_search(name=None, x_class=None, pid=None, visible=True):
    """X window ids matching all the given criteria. Wine names X windows after the executable
    (WM_CLASS "kestrava.exe"); Win32 class names are only visible through win_windows()."""
    args = ["xdotool", "search"]
    if visible:
        args.append("--onlyvisible")
    if name is not None:
        args += ["--name", name]
    if x_class is not None:
        args += ["--class", x_class]
    if pid is not None:
        args += ["--pid", str(pid)]
    if name is None and x_class is None and pid is None:
        args += ["--name", ""]
    if len([c for c in (name, x_class, pid) if c is not None]) > 1:
        args.insert(2, "--all")
    out = run(args, check=False, timeout=10)
    return [int(line) for line in out.split() if line.isdigit()]


def x_geometry(xid):
    """(x, y, width, height) of an X window on the screen, frame excluded."""
    out = run(["xwininfo", "-id", str(xid)])
    values = {}
    for line in out.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def x_name(xid):
    return run(["xdotool", "getwindowname", str(xid)], check=False).strip()


def focused_window():
    """The X window with keyboard focus."""
    out = run(["xdotool", "getwindowfocus", "-f"], check=False).strip()
    return int(out) if out.isdigit() else None


def activate(xid, timeout=5):
    run(["xdotool", "windowactivate", str(xid)], check=False)
    wait_until(lambda: focused_window() == xid, timeout, f"X focus on window {xid}")


class WinWindow:
    """A top-level Win32 window as listed by wininfo.exe."""

    def __init__(self, line):
        f = line.split("\t")
        self.hwnd = int(f[0], 16)
        self.xid = int(f[1], 16)
        self.visible = f[2] == "1"
        self.rect = tuple(int(v) for v in f[3:7])  # left, top, right, bottom (screen coordinates)
        self.cls = f[7]
        self.title = f[8] if len(f) > 8 else ""

    @property
    def width(self):
        return self.rect[2] - self.rect[0]

    @property
    def height(self):
        return self.rect[3] - self.rect[1]

    def __repr__(self):
        return f"<{self.cls} '{self.title}' hwnd={self.hwnd:#x} xid={self.xid:#x} rect={self.rect}>"


def win_windows():
    """All top-level Win32 windows of the Wine prefix (each call starts a small Wine program)."""
    if not WININFO_EXE:
        raise HarnessError("KV_WININFO_EXE is not set")
    return [WinWindow(line) for line in run(wine_command(WININFO_EXE, "list")).splitlines() if line]


def find_win_window(cls=None, title=None, visible=True, timeout=15):
    def match():
        for w in win_windows():
            if ((cls is None or w.cls == cls) and (title is None or w.title == title)
                    and (not visible or w.visible)):
                return w
        return None
    return wait_until(match, timeout, f"a window of class {cls!r} titled {title!r}", interval=0.1)


def post_close(hwnd):
    """Posts WM_CLOSE to a Win32 window."""
    run(wine_command(WININFO_EXE, "close", f"{hwnd:x}"))


def close_through_wm(xid):
    """Asks the window manager to close the window (WM_DELETE_WINDOW, which Wine turns into
    WM_SYSCOMMAND SC_CLOSE and then WM_CLOSE)."""
    run(["wmctrl", "-i", "-c", hex(xid)])


# --- input ------------------------------------------------------------------------------------------

def mouse_move(x, y):
    run(["xdotool", "mousemove", "--sync", str(x), str(y)])


def click(x, y, button=1, count=1):
    mouse_move(x, y)
    run(["xdotool", "click", "--repeat", str(count), "--delay", "80", str(button)])


def mouse_down(button=1):
    run(["xdotool", "mousedown", str(button)])


def mouse_up(button=1):
    run(["xdotool", "mouseup", str(button)])


def drag(x0, y0, x1, y1, button=1, steps=10, delay=0.02):
    """Press at (x0, y0), move in steps to (x1, y1), release; small pauses let the app follow."""
    mouse_move(x0, y0)
    time.sleep(delay)
    mouse_down(button)
    time.sleep(delay)
    for i in range(1, steps + 1):
        mouse_move(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps))
        time.sleep(delay)
    mouse_up(button)
    time.sleep(delay)


def key(*keys, delay_ms=30):
    """xdotool key names, e.g. key("ctrl+F5"), key("Escape")."""
    run(["xdotool", "key", "--delay", str(delay_ms)] + list(keys))


def key_down(name):
    run(["xdotool", "keydown", name])


def key_up(name):
    run(["xdotool", "keyup", name])


def type_text(text, delay_ms=20):
    run(["xdotool", "type", "--delay", str(delay_ms), text])


def own_clipboard_with_text(test):
    """Makes a native X client the clipboard's owner with text only, until the test ends, so that an image
    found on the clipboard later was put there by the program under test."""
    owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet", "-i"], stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    test.addCleanup(lambda: (owner.poll() is None and owner.kill(), owner.wait(timeout=10)))
    owner.stdin.write(b"not an image")
    owner.stdin.close()
    wait_until(lambda: run(["xclip", "-selection", "clipboard", "-o"], check=False) == "not an image",
               10, "xclip owning the clipboard")


# --- the application --------------------------------------------------------------------------------

class App:
    """kestrava.exe (or another Win32 program) started under Wine in its own process group."""

    def __init__(self, cwd, exe=None, args=(), env=None):
        self.exe = exe or EXE
        if not self.exe or not os.path.exists(self.exe):
            raise HarnessError(f"executable not found: {self.exe!r} (KV_EXE)")
        self.cwd, self.args, self.env = cwd, list(args), env
        self.proc = None
        self.frame = None  # WinWindow of the main frame once found
        self.log_path = os.path.join(cwd, "app.log")

    def start(self, timeout=30, frame_class=FRAME_CLASS):
        """Starts the program and waits for its first visible X window, then (unless frame_class is
        None) for a visible Win32 window of that class, which becomes self.frame."""
        env = dict(os.environ)
        env.update(self.env or {})
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(wine_command(self.exe, *self.args), cwd=self.cwd, env=env,
                                     stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT,
                                     start_new_session=True)
        deadline = time.monotonic() + timeout

        def shown():
            if self.proc.poll() is not None:
                raise HarnessError(f"{os.path.basename(self.exe)} exited with code {self.proc.returncode} "
                                   f"before showing a window\n{self.log_tail()}")
            return x_search(pid=self.proc.pid)
        # /usr/bin/wine execs the loader, so the Popen pid is the one Wine puts in _NET_WM_PID.
        wait_until(shown, timeout, f"a visible X window of {self.exe}")
        if frame_class:
            self.frame = find_win_window(cls=frame_class, timeout=max(1.0, deadline - time.monotonic()))
        return self

    def log_tail(self, lines=30):
        try:
            with open(self.log_path, "rb") as f:
                return "\n".join(f.read().decode(errors="replace").replace("\r", "").splitlines()[-lines:])
        except OSError:
            return ""

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def windows(self):
        """Visible X windows of this process."""
        return x_search(pid=self.proc.pid)

    def wait_exit(self, timeout=15):
        """Waits for the process to end and returns its exit code (Wine passes the Win32 code on)."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{os.path.basename(self.exe)} still running after {timeout} s") from None

    def kill(self):
        if self.proc is None:
            return
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        self._log.close()


class TestCase(unittest.TestCase):
    """Gives each test method an empty folder self.work = KV_BUILD_DIR/e2e-work/<test>/<method>; apps
    started with start_app() are killed after the test, and a failing test leaves failure.png there."""

    def setUp(self):
        self.work = fresh_dir(TEST_NAME, self._testMethodName)

    def start_app(self, args=(), exe=None, env=None, timeout=30, frame_class=FRAME_CLASS, cwd=None):
        app = App(cwd or self.work, exe=exe, args=args, env=env)
        self.addCleanup(app.kill)
        self.addCleanup(self._screenshot_on_failure)
        return app.start(timeout=timeout, frame_class=frame_class)

    def _screenshot_on_failure(self):
        # Each cleanup runs with the outcome's success flag set afresh, so the result's lists tell.
        result = getattr(getattr(self, "_outcome", None), "result", None)
        failed = result is not None and any(test is self for test, _ in result.failures + result.errors)
        if failed:
            try:
                screenshot(os.path.join(self.work, "failure.png"))
            except HarnessError:
                pass


# --- scaled displays ---------------------------------------------------------------------------------

def px(value):
    """An interface figure given at 96 DPI, at the DPI of this test run (rounded as the program does)."""
    scaled = value * DPI
    return (scaled + 48) // 96 if scaled >= 0 else -((-scaled + 48) // 96)


PICTURE_SCALES = [100, 125, 150, 175, 200]


def picture_file(number):
    """The button picture with resource number `number` as this run's DPI shows it: the largest scale
    the artwork is drawn at that the DPI does not exceed."""
    scale = max(s for s in PICTURE_SCALES if s * 96 <= max(DPI, 96) * 100)
    folder = os.path.join(SOURCE_DIR, "res", "bitmaps")
    return os.path.join(folder, f"{number}.bmp" if scale == 100 else os.path.join(str(scale), f"{number}.bmp"))


def use_dpi_prefix(dpi):
    """Points every Wine program this test starts at a copy of the test prefix whose LogPixels is
    `dpi`, made once per build tree, with a server of its own that is stopped when the test ends."""
    base = os.environ.get("WINEPREFIX", "")
    if not base:
        raise HarnessError("WINEPREFIX is not set: run inside scripts/with-test-env.sh")
    target = os.path.join(os.path.dirname(base), f"prefix-dpi{dpi}")
    ready = os.path.join(target, ".kestrava-dpi-ready")
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, WINEPREFIX=target)
    if not os.path.exists(ready):
        shutil.rmtree(target, ignore_errors=True)
        subprocess.run(["cp", "-a", base, target], check=True)
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                        "/d", str(dpi), "/f"], env=env, check=True, timeout=120, **quiet)
        subprocess.run(["wineserver", "-w"], env=env, timeout=120, **quiet)
        open(ready, "w").close()
    os.environ["WINEPREFIX"] = target
    # Its services start now, with no pipe of the test runner's to inherit.
    subprocess.run(["wineserver", "-p10"], env=env, timeout=60, **quiet)
    subprocess.run(["wine", "cmd", "/c", "exit"], env=env, timeout=120, **quiet)

    def stop():
        subprocess.run(["wineserver", "-k"], env=env, timeout=30, **quiet)
    return stop


def main():
    stop = use_dpi_prefix(DPI) if DPI != 96 else None
    try:
        unittest.main(verbosity=2)
    finally:
        if stop:
            stop()
