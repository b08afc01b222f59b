"""The one helper module of Kestrava's end-to-end tests: start the real kestrava.exe under Wine, find its
windows (X ones with xdotool, Win32 ones and their children with kvprobe, buttons by their command), drive
mouse and keyboard with xdotool, read the screen with ImageMagick, make and read imagedata.db without the
application, and the usual steps with it (AppSteps). Test modules import only this one.

Scripts run under ctest inside scripts/with-test-env.sh, which provides DISPLAY, WINEPREFIX and the
rest; CMake (cmake/KestravaTests.cmake) gives them:
  KV_EXE          kestrava.exe            KV_TESTS_EXE   kestrava-tests.exe
  KV_BUILD_DIR    the build tree          KV_SOURCE_DIR  the source tree
  KV_TEST_NAME    the test's name         KV_WINE        the Wine launcher (empty on Windows)
  KV_WININFO_EXE  the Win32 window lister (tests/e2e/wininfo.cpp)
  KV_PROBE_EXE    kvprobe.exe (tests/tools/kvprobe.cpp), by default in the build tree

Every call that waits has a timeout and fails with a message that says what was awaited.
"""

import collections
import os
import select
import shutil
import signal
import sqlite3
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
PROBE = os.environ.get("KV_PROBE_EXE", os.path.join(BUILD_DIR, "kvprobe.exe"))
HOLDER = os.path.join(BUILD_DIR, "HotkeyHolder.exe")

FRAME_CLASS = "CKVFrameWnd"
NOTICE_TEXT = "Duplicate Hotkeys!  You should set hotkeys again!"
MOD_CONTROL = 0x0002
VK_F5, VK_F6 = 0x74, 0x75
ERROR_HOTKEY_ALREADY_REGISTERED = 1409
# Control ids of the settings dialog's first row and of the notice.
ENABLE_FULLSCREEN, CTRL_FULLSCREEN, KEY_FULLSCREEN, FAILED_LIST = 1022, 1013, 1009, 1030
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


def poll(predicate, timeout, interval=0.05):
    """Polls predicate() until it returns something truthy or the time is up; returns its last value
    (for clean-ups, which must not fail)."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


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

    def find(self, part, area):
        """The top-left corner of the first place inside area (left, top, right, bottom) that shows the
        image `part`, or None."""
        left, top, right, bottom = area
        first = part.data[:part.width * 3]
        for y in range(top, bottom - part.height + 1):
            line = self.data[(y * self.width + left) * 3:(y * self.width + right) * 3]
            start = 0
            while True:
                at = line.find(first, start)
                if at < 0:
                    break
                x = left + at // 3
                if at % 3 == 0 and x + part.width <= right and all(
                        self.data[((y + i) * self.width + x) * 3:((y + i) * self.width + x + part.width) * 3]
                        == part.data[i * part.width * 3:(i + 1) * part.width * 3] for i in range(part.height)):
                    return x, y
                start = at + 1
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
    def from_function(width, height, pixel):
        """The image whose pixel (x, y) is pixel(x, y), an (r, g, b) tuple."""
        return Image(width, height, bytes(c for y in range(height) for x in range(width) for c in pixel(x, y)))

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


def read_bmp(path):
    """A 24-bit BMP file (a button's picture) as rows of (r, g, b), top row first."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24:
        raise HarnessError(f"{path} has {bits} bits per pixel, not 24")
    stride = (width * 3 + 3) & ~3
    rows = []
    for row in range(abs(height)):
        source = height - 1 - row if height > 0 else row
        start = offset + source * stride
        rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x]) for x in range(width)])
    return rows


def kvpattern_pixel(x, y):
    """The pixel (x, y) of what kvpattern.exe (tests/tools/kvpattern.cpp) shows, from its client's corner."""
    return ((x * 7) & 0xFF, (y * 3) & 0xFF, 200 if ((x // 64 + y // 64) & 1) else 40)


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


def show_on_root(image, work_dir, at=None):
    """Paints the image as the X root window's background (seen wherever no window covers it), checked
    at the point `at` (by default the centre: give another while a window stands there)."""
    path = image.save_png(os.path.join(work_dir, "root-pattern.png"))
    # display exits with 1 even when it has set the background, so the screen is checked instead.
    run(["display", "-window", "root", path], timeout=30, check=False)
    x, y = at or (image.width // 2, image.height // 2)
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


def xdotool(*args):
    """An xdotool command as given, without --sync (which never returns for a move to where the pointer
    is already)."""
    run(["xdotool", *[str(a) for a in args]], timeout=30)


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


# --- stored values -----------------------------------------------------------------------------------

CREATE_FAVORITES = ("CREATE TABLE IF NOT EXISTS tbl_favorite(id INTEGER PRIMARY KEY, name TEXT, time TEXT, "
                    "image BLOB, previewimage BLOB, imagecx INT2, imagecy INT2);")
CREATE_HOTKEYS = ("CREATE TABLE IF NOT EXISTS tbl_hotkey(id INTEGER PRIMARY KEY, hotkeyid INTEGER, "
                  "enablehotkey INTEGER, ctrl INTEGER, shift INTEGER, alt INTEGER, windows INTEGER, key INTEGER );")
DEFAULT_HOTKEYS = [(i, 0, 0, 0, 0, 0, -1) for i in range(3)]
# tbl_hotkey's key column is an index into the settings dialog's key list.
KEY_INDEX = {"F5": 14, "F6": 15, "F7": 16}


def blob(width, height, bgra=(0, 0, 255, 0)):
    """A valid 32-bit blob of one colour (blue, green, red, 0)."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, width * height * 4, 0, 0, 0, 0)
    return header + bytes(bgra) * (width * height)


def make_db(path, favorites=(), hotkeys=DEFAULT_HOTKEYS):
    """favorites: (name, time, image, preview, imagecx, imagecy) tuples; hotkeys: 7-tuples."""
    db = sqlite3.connect(path)
    db.execute(CREATE_FAVORITES)
    db.execute(CREATE_HOTKEYS)
    db.executemany("INSERT INTO tbl_favorite(name, time, image, previewimage, imagecx, imagecy) "
                   "VALUES(?, ?, ?, ?, ?, ?)", favorites)
    db.executemany("INSERT INTO tbl_hotkey(hotkeyid, enablehotkey, ctrl, shift, alt, windows, key) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?)", hotkeys)
    db.commit()
    db.close()
    return path


def seed_hotkeys(work, rows):
    """tbl_hotkey made without the application, rows (hotkeyid, enable, ctrl, shift, alt, windows, key)
    in the given order."""
    with sqlite3.connect(os.path.join(work, "imagedata.db")) as db:
        db.execute(CREATE_HOTKEYS)
        db.executemany("INSERT INTO tbl_hotkey(hotkeyid, enablehotkey, ctrl, shift, alt, windows, key) "
                       "VALUES(?, ?, ?, ?, ?, ?, ?)", rows)
    db.close()


def stored_hotkeys(work):
    """{hotkeyid: (enablehotkey, ctrl, shift, alt, windows, key)} as the table holds them."""
    rows = query(os.path.join(work, "imagedata.db"),
                 "SELECT hotkeyid, enablehotkey, ctrl, shift, alt, windows, key FROM tbl_hotkey")
    return {row[0]: tuple(row[1:]) for row in rows}


# The frame around the current favorite's preview.
LILAC = (180, 122, 204)
# ImageMagick's names and their values, one per seeded favorite.
COLOURS = ["red", "orange", "gold", "green", "teal", "blue", "purple", "pink", "brown", "gray", "navy", "olive"]
RGB = {"red": (255, 0, 0), "orange": (255, 165, 0), "gold": (255, 215, 0), "green": (0, 128, 0),
       "teal": (0, 128, 128), "blue": (0, 0, 255), "purple": (128, 0, 128), "pink": (255, 192, 203),
       "brown": (165, 42, 42), "gray": (128, 128, 128), "navy": (0, 0, 128), "olive": (128, 128, 0)}


def blob_from_bmp(path):
    """The device-independent bitmap in a BMP file, without the file header: the stored form."""
    with open(path, "rb") as f:
        data = f.read()
    return data[14:]


def imagemagick_blob(work, name, width, height, source):
    path = os.path.join(work, name + ".bmp")
    run(["convert", "-size", f"{width}x{height}", source, "-type", "TrueColor", "bmp3:" + path])
    return blob_from_bmp(path)


def seed_database(work, count):
    """A database made without the application: rows whose blobs ImageMagick wrote, one day apart
    across a month boundary, so that the text order and the calendar order differ."""
    db = sqlite3.connect(os.path.join(work, "imagedata.db"))
    db.execute(CREATE_FAVORITES)
    colours = COLOURS
    for i in range(count):
        day = 25 + i  # 2015-9-25 ... then October
        month, day = (9, day) if day <= 30 else (10, day - 30)
        image = imagemagick_blob(work, f"image{i}", 320, 180, f"gradient:{colours[i % 12]}-white")
        preview = imagemagick_blob(work, f"preview{i}", 150, 150, f"xc:{colours[i % 12]}")
        db.execute("INSERT INTO tbl_favorite(name, time, image, previewimage, imagecx, imagecy) VALUES(?,?,?,?,?,?)",
                   (f"favorite {i}", f"2015-{month}-{day} 10:00:00", image, preview, 320, 180))
    db.commit()
    db.close()


def query(path, sql, args=()):
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        return db.execute(sql, args).fetchall()
    finally:
        db.close()


def sqlite_tool(path, sql):
    """What the sqlite3 command-line tool prints for the statement; it waits for a write of the
    application's to end, as another reader would, instead of printing nothing."""
    out = subprocess.run(["sqlite3", "-cmd", ".timeout 10000", path, sql], capture_output=True, text=True,
                         timeout=30)
    return out.stdout.strip()


def integrity(path):
    return query(path, "PRAGMA integrity_check")[0][0]


def snapshot_dir(path):
    """{name: bytes} of the files in a folder, to compare before and after a run."""
    found = {}
    for name in sorted(os.listdir(path)):
        full = os.path.join(path, name)
        if name != "app.log" and os.path.isfile(full):
            with open(full, "rb") as f:
                found[name] = f.read()
    return found


def make_immutable(test, path):
    """Makes a file or folder impossible to write for this process: chmod, and where that does not
    stop us (root), chattr +i. Skips the test when neither works."""
    os.chmod(path, 0o555 if os.path.isdir(path) else 0o444)
    test.addCleanup(os.chmod, path, 0o755 if os.path.isdir(path) else 0o644)
    if not _writable(path):
        return
    if shutil.which("chattr") and subprocess.run(["chattr", "+i", path], capture_output=True).returncode == 0:
        test.addCleanup(subprocess.run, ["chattr", "-i", path], capture_output=True)
        if not _writable(path):
            return
    test.skipTest(f"cannot make {path} read-only for this user (root without a working chattr +i)")


def _writable(path):
    try:
        if os.path.isdir(path):
            probe_file = os.path.join(path, ".write-probe")
            open(probe_file, "w").close()
            os.remove(probe_file)
        else:
            open(path, "r+b").close()
        return True
    except OSError:
        return False


def clipboard_image(work):
    """The clipboard's image/bmp as xclip reads it, or None when it offers no image."""
    done = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/bmp", "-o"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=30)
    # xclip as owner answers any target with its text, so only a BMP counts.
    if done.returncode != 0 or not done.stdout.startswith(b"BM"):
        return None
    path = os.path.join(work, "clipboard.bmp")
    with open(path, "wb") as f:
        f.write(done.stdout)
    return Image.load(path)


def process_memory(pid):
    """{field: kB} of /proc/<pid>/status for the memory fields."""
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key_name, _, value = line.partition(":")
            if key_name.startswith(("Vm", "Rss")):
                values[key_name] = int(value.split()[0])
    return values


# --- the Win32 side: kvprobe -----------------------------------------------------------------------------

DIALOG_CLASS = "#32770"

# The buttons by their command, as their tooltips word it (the README's tooltips); each button's window
# text is the same, which is what kvprobe reads.
CAPTURE_FULL_SCREEN = "Capture full screen"
CAPTURE_WINDOW = "Capture a window or control"
CAPTURE_REGION = "Capture a region"
ZOOM_IN = "Zoom in (Ctrl+Plus)"
ZOOM_OUT = "Zoom out (Ctrl+Minus)"
MS_PAINT = "Open in Paint"
FAVORITE = "Add to favorites (Ctrl+D)"
COPY = "Copy (Ctrl+C)"
ENVIRONMENT = "Settings"
ABOUT = "About Kestrava"
SAVE = "Save as... (Ctrl+S)"
PREV_PAGE, NEXT_PAGE = "Previous page", "Next page"
MINIMIZE, MAXIMIZE, RESTORE, CLOSE = "Minimize", "Maximize", "Restore down", "Close"


class TopWindow(collections.namedtuple("TopWindow", "hwnd left top right bottom visible iconic maximized")):
    """A top-level Win32 window as kvprobe sees it (screen coordinates)."""

    @property
    def rect(self):
        return (self.left, self.top, self.right, self.bottom)


class Child(collections.namedtuple("Child", "left top right bottom enabled hwnd cls text")):
    """A descendant window as kvprobe sees it: its rectangle on the screen first, so that centre(child)
    works, then whether it is enabled, its handle, class and text (a button's command)."""

    @property
    def rect(self):
        return (self.left, self.top, self.right, self.bottom)

    @property
    def size(self):
        return (self.right - self.left, self.bottom - self.top)


def probe(*args, timeout=20):
    """kvprobe's output as text; empty when it finds nothing (its exit code is not an error here)."""
    return run(wine_command(PROBE, *args), timeout=timeout, check=False)


def top_window(cls):
    """The first top-level window of the class, or None."""
    out = probe("window", cls).split()
    return TopWindow(*(int(v) for v in out[:8])) if len(out) >= 8 else None


def frame():
    """The main frame, or None while it does not exist."""
    return top_window(FRAME_CLASS)


def frame_shown():
    return (frame() or TopWindow(*[0] * 8)).visible


def children(top_class=FRAME_CLASS):
    """The descendants of the first top-level window of the class, in kvprobe's order."""
    found = []
    for line in probe("children", top_class).splitlines():
        head, _, text = line.partition("\t")
        f = head.split()
        if len(f) >= 7:
            found.append(Child(*(int(v) for v in f[2:7]), int(f[0]), f[1], text))
    return found


def find_child(cls=None, text=None, top_class=FRAME_CLASS):
    """The first descendant of that class and/or text, or None."""
    return next((c for c in children(top_class) if (cls is None or c.cls == cls)
                 and (text is None or c.text == text)), None)


def child(cls, top_class=FRAME_CLASS, timeout=10):
    """The first descendant of the class, once there is one."""
    return wait_until(lambda: find_child(cls=cls, top_class=top_class), timeout, f"a {cls} in {top_class}")


def button(command, top_class=FRAME_CLASS, timeout=10):
    """The button of the command (its tooltip's words), once there is one."""
    return wait_until(lambda: find_child(text=command, top_class=top_class), timeout,
                      f"the button {command!r} in {top_class}")


def maximize_button(timeout=10):
    """The caption button that maximizes the frame or restores it: its command follows the frame's state."""
    return wait_until(lambda: next((c for c in children() if c.text in (MAXIMIZE, RESTORE)), None), timeout,
                      "the maximize or restore button")


def enabled(command):
    return button(command).enabled


def favorite_enabled():
    return enabled(FAVORITE)


def has_image():
    """There is a current image: the zoom-in button is enabled."""
    return enabled(ZOOM_IN)


def viewer_image():
    """What the viewer shows, read from the screen."""
    viewer = child("CImageViewerWnd")
    return screenshot().crop(viewer.left, viewer.top, *viewer.size)


def item_count():
    """The number of items in the favorites' list view."""
    LVM_GETITEMCOUNT = 0x1004
    return int(probe("send", child("CFavoriteList").hwnd, LVM_GETITEMCOUNT, 0, 0).strip() or -1)


def dialog_texts():
    """Texts of the open dialog or message box: its title first, then its controls' texts."""
    return [line.split("\t", 1)[1] if "\t" in line else "" for line in probe("texts", DIALOG_CLASS).splitlines()]


def controls():
    """{id: {'rect', 'checked', 'text'}} of the visible dialog; empty when none is shown. Controls
    without an id (-1) are kept as a list under -1."""
    found = {}
    for line in probe("controls", DIALOG_CLASS).splitlines():
        head, _, text = line.partition("\t")
        f = head.split()
        if len(f) < 9:
            continue
        control = {"rect": tuple(int(v) for v in f[3:7]), "checked": int(f[8]), "text": text}
        if f[1] == "-1":
            found.setdefault(-1, []).append(control)
        else:
            found[int(f[1])] = control
    return found


def wait_dialog(control_id, timeout, what):
    """The controls of the visible dialog once it has control_id."""
    return wait_until(lambda: (lambda found: control_id in found and found)(controls()), timeout, what)


def wait_message_box(timeout=15):
    """The texts of a message box once one is shown (a dialog with an OK button and a text)."""
    def shown():
        texts = dialog_texts()
        return texts if "OK" in texts and any(t for t in texts[1:] if t not in ("OK", "")) else None
    return wait_until(shown, timeout, "a message box", interval=0.2)


def wait_dialog_focused(timeout=10):
    """The dialog or message box is up and has the keyboard: X focus is on its window, so that keys
    pressed now reach it, not the window under it."""
    shown = find_win_window(cls=DIALOG_CLASS, timeout=timeout)
    wait_until(lambda: focused_window() == shown.xid, timeout, "the dialog having the keyboard")
    return shown


def screenshot_when(predicate, timeout, what, interval=0.2):
    """The first screenshot for which predicate(shot) holds."""
    return wait_until(lambda: (lambda shot: shot if predicate(shot) else None)(screenshot()), timeout, what,
                      interval=interval)


def no_dialog():
    return top_window(DIALOG_CLASS) is None


def dialog_shown():
    return (top_window(DIALOG_CLASS) or TopWindow(*[0] * 8)).visible


def visible_windows(cls):
    """The visible top-level windows of a class (wininfo's list, for classes kvprobe's FindWindow misses)."""
    return [w for w in win_windows() if w.cls == cls and w.visible]


def pointer():
    """Where the pointer is, as X reports it."""
    out = run(["xdotool", "getmouselocation"]).split()
    return int(out[0].split(":")[1]), int(out[1].split(":")[1])


# --- steps with the real application -------------------------------------------------------------------

def press(x, y):
    """A click that also works where the pointer already is."""
    mouse_move(x + 3, y + 3)
    click(x, y)


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def press_button(command):
    """Clicks the button of the command."""
    press(*centre(button(command)))


def wait_ready(timeout=15):
    """The frame is shown, its X window mapped and its tool strip takes clicks."""
    wait_until(frame_shown, timeout, "the frame shown")
    wait_until(lambda: x_search(name="^Kestrava$"), timeout, "the frame's X window")
    wait_until(lambda: (find_child(text=CAPTURE_FULL_SCREEN) or Child(*[0] * 8)).enabled, timeout,
               "the tool strip ready")


def park_mouse():
    """Over the frame's title band, away from the buttons and the viewer, once the pointer is there."""
    left, top = frame().rect[:2]
    target = (left + 300, top + 10)
    # Not synchronous: that waits for a motion, which never comes when the pointer is there already.
    run(["xdotool", "mousemove", *map(str, target)])
    wait_until(lambda: pointer() == target, 5, f"the pointer at {target}")


def no_tooltip():
    return not visible_windows("tooltips_class32")


def settle():
    """Parks the pointer and waits for every tooltip to go: one still up when a capture starts would be in
    the picture (under Wine a button's tooltip outlives the pointer's leaving by a moment)."""
    park_mouse()
    wait_until(no_tooltip, 10, "no tooltip on the screen", interval=0.2)


def dismiss_message_box(timeout=10):
    ok = child("Button", top_class=DIALOG_CLASS)
    press(*centre(ok))
    wait_until(no_dialog, timeout, "the message box closed")


def capture_full_screen(timeout=20):
    """A full-screen capture with the tool strip's button; returns once the frame is back with it."""
    press_button(CAPTURE_FULL_SCREEN)
    wait_until(favorite_enabled, timeout, "the favorite button enabled after a capture")
    wait_until(lambda: not frame().iconic, timeout, "the frame restored after the capture")


def wait_name_dialog(timeout=10):
    """The name dialog is up and its field has the focus and is empty (the hint gone)."""
    wait_until(dialog_shown, timeout, "the name dialog shown")
    edit = child("Edit", top_class=DIALOG_CLASS)

    def field_empty():
        press(*centre(edit))  # into the field: the hint goes
        texts = dialog_texts()
        return len(texts) >= 4 and texts[-1] == ""
    wait_until(field_empty, timeout, "the name field focused and empty", interval=0.3)
    return edit


def dialog_field_text():
    texts = dialog_texts()
    return texts[-1] if len(texts) >= 4 else None


def name_favorite(name=None, set_text=None, timeout=10):
    """Opens the name dialog with the favorite button and enters the name: typed with xdotool, or
    (set_text) put into the field with WM_SETTEXT after it took the focus, then Enter once the field
    holds it."""
    press_button(FAVORITE)
    edit = wait_name_dialog(timeout)
    if set_text is not None:
        probe("settext", edit.hwnd, set_text.encode("utf-16-le", "surrogatepass").hex())
    else:
        type_text(name, delay_ms=4)
        wait_until(lambda: dialog_field_text() == name, timeout, "the typed name in the field", interval=0.1)
    key("Return")


def close_app(app, test, timeout=20):
    """Closes the frame as the close button would and checks the exit code 1."""
    shown = frame()
    test.assertIsNotNone(shown, "the main frame is there to be closed")
    post_close(shown.hwnd)
    test.assertEqual(1, app.wait_exit(timeout), "a normal close ends with exit code 1")


class HotkeyHolder:
    """HotkeyHolder.exe holding a combination, as another application would."""

    def __init__(self, modifiers, vk, timeout=20):
        self.proc = subprocess.Popen(wine_command(HOLDER, modifiers, hex(vk)), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        self.answer = self.proc.stdout.readline().decode(errors="replace").strip() if ready else ""
        if not ready:
            self.close()
            raise HarnessError(f"HotkeyHolder gave no answer within {timeout} s")

    def close(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.proc.wait(timeout=10)
        self.proc.stdout.close()


def inverted(image):
    return Image(image.width, image.height, image.data.translate(bytes(range(255, -1, -1))))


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


class AppSteps(TestCase):
    """A test case with the usual moves on the real application."""

    def start(self, **kwargs):
        app = self.start_app(**kwargs)
        wait_ready()
        return app

    def close(self, app):
        close_app(app, self)

    def click_tool(self, command):
        shown = button(command)
        self.assertTrue(shown.enabled, f"{command!r} is enabled")
        press(*centre(shown))

    park_mouse = staticmethod(park_mouse)
    settle = staticmethod(settle)
    has_image = staticmethod(has_image)
    viewer_image = staticmethod(viewer_image)

    def open_settings(self):
        self.click_tool(ENVIRONMENT)
        return wait_dialog(ENABLE_FULLSCREEN, 10, "the settings dialog")

    def press_in_frame(self, keys):
        """Gives the frame X focus (hotkeys arrive only while a window of the prefix has it) and presses."""
        self.settle()
        activate(find_win_window(cls=FRAME_CLASS).xid)
        key(keys)

    def assert_captured(self, pattern=None, timeout=10):
        """A capture arrived: the zoom button is enabled, the frame restored and (given the screen's
        pattern) the viewer shows the capture's top-left corner at 100 percent."""
        wait_until(has_image, timeout, "a capture (the zoom-in button enabled)")
        wait_until(lambda: not frame().iconic, timeout, "the frame restored after the capture")
        if pattern is None:
            return
        park_mouse()

        def shows_pattern():
            shown = viewer_image()
            return shown.first_difference(pattern.crop(0, 0, shown.width, shown.height)) is None
        wait_until(shows_pattern, timeout, "the viewer showing the captured pattern", interval=0.3)

    def assert_notice_before_frame(self, names):
        """The duplicate-hotkeys notice is up, listing names, while the frame is still hidden; OK closes
        it and the frame comes up."""
        notice = wait_dialog(FAILED_LIST, 20, "the duplicate-hotkeys notice")
        self.assertIn(NOTICE_TEXT, [c["text"] for c in notice.get(-1, [])])
        self.assertEqual(names, probe("items", DIALOG_CLASS, str(FAILED_LIST)).splitlines())
        state = frame()
        self.assertFalse(state and state.visible, "the frame is not shown while the notice is up")
        self.assertFalse(x_search(name="^Kestrava$"), "no X window of the frame while the notice is up")

        press(*centre(notice[1]["rect"]))  # OK
        wait_until(lambda: not controls(), 10, "the notice closed by OK")
        wait_ready()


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


def use_prefix_copy(name, key, value, kind, data, remake=False):
    """Points every Wine program this test starts at a copy of the test prefix, `name` beside it, made once
    per build tree (again where `remake`) with the registry value `key`\\`value` set to `data` of `kind`,
    with a server of its own that is stopped when the test ends. The function that stops it."""
    base = os.environ.get("WINEPREFIX", "")
    if not base:
        raise HarnessError("WINEPREFIX is not set: run inside scripts/with-test-env.sh")
    target = os.path.join(os.path.dirname(base), name)
    ready = os.path.join(target, f".kestrava-{name}-ready")
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, WINEPREFIX=target)
    if not os.path.exists(ready) or remake:
        shutil.rmtree(target, ignore_errors=True)
        subprocess.run(["cp", "-a", base, target], check=True)
        subprocess.run(["wine", "reg", "add", key, "/v", value, "/t", kind, "/d", data, "/f"], env=env, check=True,
                       timeout=120, **quiet)
        subprocess.run(["wineserver", "-w"], env=env, timeout=120, **quiet)
        open(ready, "w").close()
    os.environ["WINEPREFIX"] = target
    # Its services start now, with no pipe of the test runner's to inherit.
    subprocess.run(["wineserver", "-p10"], env=env, timeout=60, **quiet)
    subprocess.run(["wine", "cmd", "/c", "exit"], env=env, timeout=120, **quiet)

    def stop():
        subprocess.run(["wineserver", "-k"], env=env, timeout=30, **quiet)
    return stop


def use_dpi_prefix(dpi):
    """Points every Wine program this test starts at a copy of the test prefix whose LogPixels is `dpi`
    (use_prefix_copy)."""
    base = os.environ.get("WINEPREFIX", "")
    target = os.path.join(os.path.dirname(base), f"prefix-dpi{dpi}")
    # A copy made before the test prefix had Wine's tray window turned off is made again.
    no_tray_window = ".kestrava-no-tray-window"
    stale = os.path.exists(os.path.join(base, no_tray_window)) and not os.path.exists(os.path.join(target, no_tray_window))
    return use_prefix_copy(f"prefix-dpi{dpi}", r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", str(dpi),
                           remake=stale)


def main():
    stop = use_dpi_prefix(DPI) if DPI != 96 else None
    try:
        unittest.main(verbosity=2)
    finally:
        if stop:
            stop()


# --- the settings dialog's key lists ------------------------------------------------------------------

# Where a key stands in each key list, from the top ("(none)" first): what a user counts Down presses by.
KEY_POSITION = {"(none)": 0, "F5": 15, "F6": 16, "F7": 17, "F11": 21, "F12": 22, "R": 52, "Print Screen": 61}
# The settings dialog's rows (enable box, Ctrl, Shift, Alt, Windows, key list), by hotkey id.
SETTINGS_ROWS = {0: (1022, 1013, 1014, 1015, 1023, 1009), 1: (1027, 1016, 1017, 1018, 1024, 1010),
                 2: (1026, 1019, 1020, 1021, 1028, 1011), 3: (1150, 1151, 1152, 1153, 1154, 1155)}
SETTINGS_TITLE = "Kestrava settings"


def choose_in_settings(row, modifiers, key_name):
    """In the open settings dialog, with clicks and keys: ticks the row's box and the named modifiers
    ("ctrl", "shift", "alt", "windows") and chooses the key in its list. Returns the dialog's controls."""
    ids = SETTINGS_ROWS[row]
    dialog = controls()
    wanted = {ids[0]} | {ids[1 + ("ctrl", "shift", "alt", "windows").index(m)] for m in modifiers}
    for control in ids[:5]:
        if dialog[control]["checked"] != (control in wanted):
            press(*centre(dialog[control]["rect"]))
            wait_until(lambda: controls().get(control, {}).get("checked") == (control in wanted), 5,
                       f"box {control} set")
    press(*centre(dialog[ids[5]]["rect"]))
    wait_until(lambda: [w for w in win_windows() if w.cls == "ComboLBox" and w.visible], 5, "the key list dropped down")
    # From the top: the list starts on its current entry.
    key("Home")
    key(*["Down"] * KEY_POSITION[key_name], delay_ms=15)
    key("Return")
    return wait_until(lambda: (lambda found: found if found.get(ids[5], {}).get("text") == key_name else None)(
        controls()), 5, f"{key_name} chosen in the key list")
# --- pins, the notification icon -----------------------------------------------------------------------

PIN_TO_SCREEN = "Pin to screen"
PIN_CLASS = "CKVPinWnd"
MENU_CLASS = "#32768"
OVERLAY_CLASS = "CTemparyScreenWnd"
# The settings dialog's after-capture controls.
AFTER_COPY, AFTER_SAVE, AFTER_FOLDER, AFTER_BROWSE, AFTER_PATTERN, AFTER_FORMAT, CLOSE_TO_TRAY = range(1120, 1127)


def capture_region(rect, timeout=15):
    """A region capture with the tool strip's button, dragged from the rectangle's top-left corner to
    its bottom-right one; returns once the frame is back with the capture."""
    press_button(CAPTURE_REGION)
    wait_until(lambda: (top_window(OVERLAY_CLASS) or TopWindow(*[0] * 8)).visible, timeout, "the overlay open")
    left, top, right, bottom = rect
    xdotool("mousemove", left, top)
    xdotool("mousedown", 1)
    for i in range(1, 7):
        xdotool("mousemove", left + (right - left) * i // 6, top + (bottom - top) * i // 6)
    wait_until(lambda: pointer() == (right, bottom), 5, f"the pointer at {(right, bottom)}")
    xdotool("mouseup", 1)
    wait_until(lambda: top_window(OVERLAY_CLASS) is None, timeout, "the overlay closed")
    wait_until(lambda: has_image() and not frame().iconic, timeout, "the frame back with the capture")


def pins():
    """The visible pins, each a WinWindow (rect, xid)."""
    return visible_windows(PIN_CLASS)


def x_opacity(xid):
    """The window's _NET_WM_WINDOW_OPACITY (0xffffffff is opaque); None while it has none."""
    out = run(["xprop", "-id", str(xid), "_NET_WM_WINDOW_OPACITY"], check=False)
    return int(out.split("=")[1].split(",")[0]) if "=" in out else None


class XTray:
    """An X system tray (trayer) in the bottom right-hand corner of the screen, for Wine to embed icons
    in. Start it before the program whose icon it is to hold."""

    def __init__(self, timeout=10):
        self.proc = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                      "--width", "120", "--heighttype", "pixel", "--height", "28"],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        # Its panel is mapped once it has taken the tray's selection and takes icons.
        wait_until(lambda: x_search(name="^panel$"), timeout, "the X system tray's panel")

    def close(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait(timeout=10)


def use_prefix_with_tray_window():
    """Points every Wine program this test starts at a copy of the test prefix in which Wine shows the
    notification icons in its own window where there is no X system tray (the test prefix keeps that
    window off, see scripts/common.sh; use_prefix_copy)."""
    return use_prefix_copy("prefix-tray-window", r"HKCU\Software\Wine\X11 Driver", "ShowSystray", "REG_SZ", "y")


def tray_icon_point(timeout=15):
    """The middle of Kestrava's notification icon: the icon window Wine embeds in the X tray (a window
    of explorer.exe in trayer's panel), else the icon in Wine's own tray window."""
    def found():
        panel = x_search(name="^panel$")
        if panel:
            for line in run(["xwininfo", "-tree", "-id", str(panel[0])], check=False).splitlines():
                if '("explorer.exe"' in line:
                    size, absolute = line.split()[-2:]
                    width, height = (int(v) for v in size.split("+")[0].split("x"))
                    x, y = (int(v) for v in absolute.split("+")[1:3])
                    return x + width // 2, y + height // 2
            return None
        icon = find_child(cls="__winex11_tray_icon", top_class="__winex11_standalone_tray")
        return centre(icon) if icon else None
    return wait_until(found, timeout, "Kestrava's notification icon")


def open_tray_menu(timeout=10):
    """Right-clicks the notification icon; returns once its menu is up."""
    x, y = tray_icon_point()
    mouse_move(x + 3, y + 3)
    click(x, y, button=3)
    return wait_until(lambda: visible_windows(MENU_CLASS), timeout, "the notification icon's menu")


# The notification icon's menu: its items above the separator and below it, in order.
TRAY_MENU_ABOVE = ["Capture full screen", "Capture a window", "Capture a region", "Repeat last region"]
TRAY_MENU_BELOW = ["Show Kestrava", "Exit"]


def choose_in_tray_menu(item, timeout=10):
    """Clicks an item of the open notification menu. Its items lie evenly above and below the separator,
    which is found on the screen as a line in the colour of the menu's edge."""
    menu = wait_until(lambda: visible_windows(MENU_CLASS), timeout, "the notification icon's menu")[0]
    left, top, right, bottom = menu.rect
    shot = screenshot()
    x = left + (right - left) // 2
    edge = shot.pixel(x, top)
    separator = next((y for y in range(top + 3, bottom - 3) if shot.pixel(x, y) == edge), None)
    if separator is None:
        raise HarnessError(f"no separator in the menu at {menu.rect}")
    if item in TRAY_MENU_ABOVE:
        span, index, count = (top + 2, separator - 2), TRAY_MENU_ABOVE.index(item), len(TRAY_MENU_ABOVE)
    else:
        span, index, count = (separator + 3, bottom - 2), TRAY_MENU_BELOW.index(item), len(TRAY_MENU_BELOW)
    y = span[0] + (span[1] - span[0]) * (2 * index + 1) // (2 * count)
    press(left + 40, y)


# The frame's smallest width at 96 DPI: as wide as the tool strip's fifteen buttons (48 pixels, one apart,
# 10 from the strip's ends, the strip 4 from the frame's sides).
FRAME_MIN_WIDTH = 2 * 4 + 2 * 10 + 49 * 14 + 48


def show_pattern(test, *args, points=((1500, 900),)):
    """Starts kvpattern.exe (with `args`) for the test, which ends it at its end, and waits until its window is
    up and the screen shows the pattern at `points`. The process."""
    proc = subprocess.Popen(wine_command(os.path.join(BUILD_DIR, "kvpattern.exe"), *args),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    test.addCleanup(proc.wait, 10)
    test.addCleanup(lambda: proc.poll() is None and proc.kill())
    wait_until(lambda: top_window("KvPattern"), 20, "the pattern window")
    wait_until(lambda: (lambda shot: all(shot.pixel(x, y) == kvpattern_pixel(x, y) for x, y in points))(screenshot()),
               10, "the pattern on the screen")
    return proc


# --- the editor ----------------------------------------------------------------------------------------

EDIT = "Edit (E)"
SAVE_FILE_NAME = 1152  # the Save dialog's file name box


class EditorSteps(AppSteps):
    """Steps of the tests that mark up a capture: the frame maximized (room for the drawing at every DPI),
    a full-screen capture of a pattern shown on the root window, edit mode, drags in image pixels."""

    def capture_maximized(self, pattern):
        """Starts the program maximized and captures the pattern, shown on the root window for the test.
        The program."""
        show_on_root(pattern, self.work)
        self.addCleanup(clear_root)
        app = self.start()
        if not frame().maximized:
            press(*centre(maximize_button()))
            wait_until(lambda: frame().maximized, 10, "the frame maximized")
        self.settle()
        self.click_tool(CAPTURE_FULL_SCREEN)
        self.assert_captured(pattern)
        return app

    def viewer(self):
        return child("CImageViewerWnd")

    def enter_edit_mode(self):
        self.click_tool(EDIT)
        wait_until(lambda: (find_child(text="Arrow (A)") or Child(*[0] * 8)).right > 0, 10, "the editing strip shown")
        # The viewer moved down under the strip; the picture is still at 100 % from its corner.
        wait_until(lambda: self.viewer().top >= find_child(text="Arrow (A)").bottom, 10, "the viewer below the strip")
        park_mouse()
        self.origin = self.viewer()[:2]

    def at(self, x, y):
        """The screen point over image pixel (x, y): the picture at 100 % from the viewer's corner."""
        return self.origin[0] + x, self.origin[1] + y

    def drag_shape(self, tool, rect):
        """The tool's key, then a drag from image pixel (x0, y0) to (x1, y1); the mouse parked after it."""
        key(tool)
        drag(*self.at(*rect[:2]), *self.at(*rect[2:]), steps=8)
        park_mouse()

    def save_png(self, name):
        """Ctrl+S, the name typed into the Save dialog, Enter: the file's path once it is written and the
        dialog closed."""
        key("ctrl+s")
        dialog = wait_until(lambda: (lambda found: SAVE_FILE_NAME in found and found)(controls()), 15, "the Save dialog")
        press(*centre(dialog[SAVE_FILE_NAME]["rect"]))
        key("ctrl+a")
        type_text(name, delay_ms=5)
        key("Return")
        path = os.path.join(self.work, name + ".png")
        wait_until(lambda: os.path.exists(path), 15, f"{name}.png written")
        wait_until(lambda: not controls(), 10, "the dialog closed")
        return path
