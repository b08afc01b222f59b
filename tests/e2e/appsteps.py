"""Steps and probes shared by the end-to-end tests of hotkeys, their dialogs and the clipboard: the
frame's children and the visible dialog as kvprobe sees them, tbl_hotkey written and read without
the application, a program holding a hotkey, and AppSteps, a TestCase base with the usual moves."""

import os
import select
import signal
import sqlite3
import subprocess
import time

import kvtest
from kvtest import Image
from kvfixtures import CREATE_HOTKEYS, centre, press, probe

HOLDER = os.path.join(kvtest.BUILD_DIR, "HotkeyHolder.exe")
DIALOG = "#32770"
NOTICE_TEXT = "Duplicate Hotkeys!  You should set hotkeys again!"
KEY_INDEX = {"F5": 14, "F6": 15, "F7": 16}
MOD_CONTROL = 0x0002
VK_F5, VK_F6 = 0x74, 0x75
ERROR_HOTKEY_ALREADY_REGISTERED = 1409
# Control ids of the settings dialog's first row and of the notice.
ENABLE_FULLSCREEN, CTRL_FULLSCREEN, KEY_FULLSCREEN, FAILED_LIST = 1022, 1013, 1009, 1030


def frame_state():
    """{'rect', 'visible', 'iconic'} of the main frame, or None while it does not exist."""
    f = probe("window", "CKVFrameWnd").split()
    if len(f) < 8:
        return None
    return {"rect": tuple(int(v) for v in f[1:5]), "visible": f[5] == "1", "iconic": f[6] == "1"}


def children():
    """{class: (rect, enabled)} of the frame's descendants (screen coordinates)."""
    found = {}
    for line in probe("children", "CKVFrameWnd").splitlines():
        f = line.split()
        if len(f) >= 7:
            found.setdefault(f[1], (tuple(int(v) for v in f[2:6]), f[6] == "1"))
    return found


def controls():
    """{id: {'rect', 'checked', 'text'}} of the visible dialog; empty when none is shown. Controls
    without an id (-1) are kept as a list under -1."""
    found = {}
    for line in probe("controls", DIALOG).splitlines():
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
    return kvtest.wait_until(lambda: (lambda found: control_id in found and found)(controls()), timeout, what)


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
    db = sqlite3.connect(os.path.join(work, "imagedata.db"))
    try:
        return {row[0]: tuple(row[1:]) for row in
                db.execute("SELECT hotkeyid, enablehotkey, ctrl, shift, alt, windows, key FROM tbl_hotkey")}
    finally:
        db.close()


def inverted(image):
    return Image(image.width, image.height, image.data.translate(bytes(range(255, -1, -1))))


class HotkeyHolder:
    """HotkeyHolder.exe holding a combination, as another application would."""

    def __init__(self, modifiers, vk, timeout=20):
        self.proc = subprocess.Popen(kvtest.wine_command(HOLDER, modifiers, hex(vk)), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        self.answer = self.proc.stdout.readline().decode(errors="replace").strip() if ready else ""
        if not ready:
            self.close()
            raise kvtest.HarnessError(f"HotkeyHolder gave no answer within {timeout} s")

    def close(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.proc.wait(timeout=10)
        self.proc.stdout.close()


class AppSteps(kvtest.TestCase):
    """Steps with the real application, shared with the clipboard test."""

    def start(self):
        app = self.start_app()
        kvtest.wait_until(lambda: (frame_state() or {}).get("visible"), 15, "the frame shown")
        time.sleep(0.5)
        return app

    def close(self, app):
        kvtest.post_close(kvtest.find_win_window(cls="CKVFrameWnd").hwnd)
        self.assertEqual(1, app.wait_exit(), "a normal close ends with exit code 1")

    def click_tool(self, cls):
        rect, enabled = kvtest.wait_until(lambda: children().get(cls), 10, f"the {cls}")
        self.assertTrue(enabled, f"{cls} is enabled")
        press(*centre(rect))

    def park_mouse(self):
        """Over the frame's title band, away from the buttons and the viewer."""
        left, top = frame_state()["rect"][:2]
        # Not synchronous: that waits for a motion, which never comes when the pointer is there already.
        kvtest.run(["xdotool", "mousemove", str(left + 300), str(top + 10)])
        time.sleep(0.3)

    def settle(self):
        """Parks the pointer and waits for every tooltip to go: one still up when a capture starts would
        be in the picture (under Wine a button's tooltip outlives the pointer's leaving by a moment)."""
        self.park_mouse()
        kvtest.wait_until(lambda: not [w for w in kvtest.win_windows() if w.cls == "tooltips_class32" and w.visible],
                          10, "no tooltip on the screen", interval=0.2)

    def open_settings(self):
        self.click_tool("CEnvironmentButton")
        return wait_dialog(ENABLE_FULLSCREEN, 10, "the settings dialog")

    def press_in_frame(self, keys):
        """Gives the frame X focus (hotkeys arrive only while a window of the prefix has it) and presses."""
        self.settle()
        kvtest.activate(kvtest.find_win_window(cls="CKVFrameWnd").xid)
        kvtest.key(keys)

    def has_image(self):
        return children()["CZoomInButton"][1]

    def viewer_image(self):
        rect, _ = children()["CImageViewerWnd"]
        return kvtest.screenshot().crop(rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1])

    def assert_captured(self, pattern=None, timeout=10):
        """A capture arrived: the zoom button is enabled, the frame restored and (given the screen's
        pattern) the viewer shows the capture's top-left corner at 100 percent."""
        kvtest.wait_until(self.has_image, timeout, "a capture (the zoom-in button enabled)")
        kvtest.wait_until(lambda: not frame_state()["iconic"], timeout, "the frame restored after the capture")
        if pattern is None:
            return
        self.park_mouse()

        def shows_pattern():
            shown = self.viewer_image()
            return shown.first_difference(pattern.crop(0, 0, shown.width, shown.height)) is None
        kvtest.wait_until(shows_pattern, timeout, "the viewer showing the captured pattern", interval=0.3)

    def assert_notice_before_frame(self, names):
        """The duplicate-hotkeys notice is up, listing names, while the frame is still hidden; OK closes
        it and the frame comes up."""
        notice = wait_dialog(FAILED_LIST, 20, "the duplicate-hotkeys notice")
        self.assertIn(NOTICE_TEXT, [c["text"] for c in notice.get(-1, [])])
        self.assertEqual(names, probe("items", DIALOG, str(FAILED_LIST)).splitlines())
        state = frame_state()
        self.assertFalse(state and state["visible"], "the frame is not shown while the notice is up")
        self.assertFalse(kvtest.x_search(name="^Kestrava$"), "no X window of the frame while the notice is up")

        press(*centre(notice[1]["rect"]))  # OK
        kvtest.wait_until(lambda: not controls(), 10, "the notice closed by OK")
        kvtest.wait_until(lambda: (frame_state() or {}).get("visible"), 15, "the frame shown after the notice")
        time.sleep(0.5)
