"""Shared pieces of the fault and bad-input tests: databases made without the application, the probe
(Win32 side: child windows, texts, messages), the tool strip and the add-a-favorite flow through the
real UI.
"""

import os
import shutil
import sqlite3
import struct
import subprocess
import time

import kvtest

PROBE = os.environ.get("KV_PROBE_EXE", os.path.join(kvtest.BUILD_DIR, "kvprobe.exe"))
DIALOG_CLASS = "#32770"

# Tool strip, left to right.
FULL_SCREEN, FAVORITE, COPY = 0, 6, 7

CREATE_FAVORITES = ("CREATE TABLE IF NOT EXISTS tbl_favorite(id INTEGER PRIMARY KEY, name TEXT, time TEXT, "
                    "image BLOB, previewimage BLOB, imagecx INT2, imagecy INT2);")
CREATE_HOTKEYS = ("CREATE TABLE IF NOT EXISTS tbl_hotkey(id INTEGER PRIMARY KEY, hotkeyid INTEGER, "
                  "enablehotkey INTEGER, ctrl INTEGER, shift INTEGER, alt INTEGER, windows INTEGER, key INTEGER );")
DEFAULT_HOTKEYS = [(i, 0, 0, 0, 0, 0, -1) for i in range(3)]


# --- stored values -----------------------------------------------------------------------------------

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


def query(path, sql, args=()):
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        return db.execute(sql, args).fetchall()
    finally:
        db.close()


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
            probe = os.path.join(path, ".write-probe")
            open(probe, "w").close()
            os.remove(probe)
        else:
            open(path, "r+b").close()
        return True
    except OSError:
        return False


# --- the Win32 side ------------------------------------------------------------------------------------

def probe(*args, timeout=20):
    """kvprobe's output as text; empty when it finds nothing (its exit code is not an error here)."""
    return kvtest.run(kvtest.wine_command(PROBE, *args), timeout=timeout, check=False)


def children(top_class=kvtest.FRAME_CLASS):
    """{class: [(left, top, right, bottom, enabled, hwnd)]} of a window's descendants."""
    found = {}
    for line in probe("children", top_class).splitlines():
        f = line.split()
        if len(f) >= 7:
            found.setdefault(f[1], []).append(tuple(int(v) for v in f[2:7]) + (int(f[0]),))
    return found


def child(cls, top_class=kvtest.FRAME_CLASS, timeout=10):
    return kvtest.wait_until(lambda: (children(top_class).get(cls) or [None])[0], timeout,
                             f"a {cls} in {top_class}")


def top_window(cls):
    """(hwnd, left, top, right, bottom, visible) of the first top-level window of the class, or None."""
    out = probe("window", cls).split()
    return tuple(int(v) for v in out[:6]) if len(out) >= 6 else None


def dialog_texts():
    """Texts of the open dialog or message box: its title first, then its controls' texts."""
    return [line.split("\t", 1)[1] if "\t" in line else "" for line in probe("texts", DIALOG_CLASS).splitlines()]


def press(x, y):
    """A click that also works where the pointer already is."""
    kvtest.mouse_move(x + 3, y + 3)
    kvtest.click(x, y)


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def tool_button(index):
    frame = top_window(kvtest.FRAME_CLASS)
    if frame is None:
        raise kvtest.HarnessError("no main frame")
    return frame[1] + 4 + 10 + 49 * index + 24, frame[2] + 52


def favorite_enabled():
    return child("CFavoriteButton")[4] == 1


def wait_message_box(timeout=15):
    """The texts of a message box once one is shown (a dialog with an OK button and a text)."""
    def shown():
        texts = dialog_texts()
        return texts if "OK" in texts and any(t for t in texts[1:] if t not in ("OK", "")) else None
    return kvtest.wait_until(shown, timeout, "a message box", interval=0.2)


def no_dialog():
    return top_window(DIALOG_CLASS) is None


def dismiss_message_box(timeout=10):
    ok = child("Button", top_class=DIALOG_CLASS)
    press(*centre(ok))
    kvtest.wait_until(no_dialog, timeout, "the message box closed")


def capture_full_screen(timeout=20):
    press(*tool_button(FULL_SCREEN))
    kvtest.wait_until(favorite_enabled, timeout, "the favorite button enabled after a capture")
    time.sleep(0.3)


def name_favorite(name=None, set_text=None, timeout=10):
    """Opens the name dialog with the favorite button and enters the name: typed with xdotool, or
    (set_text) put into the field with WM_SETTEXT after it took the focus, then Enter."""
    press(*tool_button(FAVORITE))
    kvtest.wait_until(lambda: (top_window(DIALOG_CLASS) or (0,) * 6)[5], timeout, "the name dialog shown")
    edit = child("Edit", top_class=DIALOG_CLASS)

    def field_empty():
        press(*centre(edit))  # into the field: the hint goes
        time.sleep(0.2)
        texts = dialog_texts()
        return len(texts) >= 4 and texts[-1] == ""
    kvtest.wait_until(field_empty, timeout, "the name field focused and empty", interval=0.3)
    if set_text is not None:
        probe("settext", edit[5], set_text.encode("utf-16-le", "surrogatepass").hex())
    else:
        kvtest.type_text(name, delay_ms=4)
    time.sleep(0.2)
    kvtest.key("Return")


def close_app(app, test, timeout=20):
    """Closes the frame as the close button would and checks the exit code 1."""
    frame = top_window(kvtest.FRAME_CLASS)
    test.assertIsNotNone(frame, "the main frame is there to be closed")
    kvtest.post_close(frame[0])
    test.assertEqual(1, app.wait_exit(timeout), "a normal close ends with exit code 1")


def process_memory(pid):
    """{field: kB} of /proc/<pid>/status for the memory fields."""
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key.startswith(("Vm", "Rss")):
                values[key] = int(value.split()[0])
    return values
