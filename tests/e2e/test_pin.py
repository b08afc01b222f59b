"""Pins on the running kestrava.exe, driven with real X input: a region capture pinned where it was
taken, kept above a window that is raised, moved, zoomed about the pointer, faded and closed; several at
once, all closed with the frame. Run at 96 DPI and on a scaled display, where 100 % is still one image
pixel per screen pixel."""
import os

import kvtest
from kvtest import PIN_TO_SCREEN, capture_region, kvpattern_pixel as pattern, pins, screenshot, \
    wait_until, x_opacity, xdotool

REGION = (700, 420, 940, 570)


class PinEndToEnd(kvtest.AppSteps):
    def setUp(self):
        super().setUp()
        self.pattern = kvtest.show_pattern(self)
        self.app = self.start()

    def pin_region(self):
        capture_region(REGION)
        self.settle()
        self.click_tool(PIN_TO_SCREEN)
        return wait_until(lambda: (lambda shown: shown[0] if len(shown) == 1 else None)(pins()), 10, "one pin")

    def shows_capture_at(self, rect, shot=None):
        """The screen shows the captured region (the pattern's pixels of REGION) at 100 % within rect."""
        shot = shot or screenshot()
        width, height = REGION[2] - REGION[0], REGION[3] - REGION[1]
        expected = kvtest.Image.from_function(width, height, lambda x, y: pattern(REGION[0] + x, REGION[1] + y))
        return shot.crop(rect[0], rect[1], width, height).first_difference(expected) is None

    def test_a_pin_stays_above_moves_zooms_fades_and_closes_by_escape(self):
        pin = self.pin_region()
        self.assertEqual(REGION, pin.rect, "the pin stands where the region was captured, at 100 %")

        # Dragged 300 px left and 250 down: the capture's own pixels now stand over other ones.
        start = (REGION[0] + 40, REGION[1] + 30)
        xdotool("mousemove", *start)
        xdotool("mousedown", 1)
        for i in range(1, 6):
            xdotool("mousemove", start[0] - 60 * i, start[1] + 50 * i)
        moved = (REGION[0] - 300, REGION[1] + 250, REGION[2] - 300, REGION[3] + 250)
        wait_until(lambda: pins() and pins()[0].rect == moved, 10, "the pin dragged along")
        xdotool("mouseup", 1)
        shot = wait_until(lambda: (lambda s: s if self.shows_capture_at(moved, s) else None)(screenshot()), 10,
                          "the pin showing the capture pixel for pixel where it was dragged")
        shot.save_png(os.path.join(self.work, "pin.png"))

        # The frame raised over the pin's place (its title band clicked) leaves the pin above it.
        frame = kvtest.frame()
        xdotool("mousemove", frame.left + 300, frame.top + 10)
        xdotool("click", 1)
        frame = kvtest.frame()
        overlap = (max(frame.left, moved[0]), max(frame.top, moved[1]), min(frame.right, moved[2]),
                   min(frame.bottom, moved[3]))
        self.assertTrue(overlap[0] < overlap[2] and overlap[1] < overlap[3], "the frame lies under the pin")
        wait_until(lambda: kvtest.focused_window() == kvtest.find_win_window(cls=kvtest.FRAME_CLASS).xid, 10,
                   "the frame raised and active")
        self.assertTrue(self.shows_capture_at(moved), "the pin stays above the raised frame")

        # The wheel over the pin, at a point a quarter in: 125 %, that point staying under the pointer.
        at = (moved[0] + 60, moved[1] + 30)
        xdotool("mousemove", *at)
        xdotool("click", 1)  # the pin has the keyboard and the wheel again
        xdotool("click", 4)
        zoomed = (at[0] - 75, at[1] - 38, at[0] - 75 + 300, at[1] - 38 + 188)
        wait_until(lambda: pins()[0].rect == zoomed, 10, "the pin at 125 % about the pointer")
        xdotool("click", 5)
        wait_until(lambda: pins()[0].rect == moved, 10, "the pin back at 100 % where it was")

        # Ctrl+wheel fades it by 10 % a notch, never below 20 %.
        xid = pins()[0].xid
        xdotool("keydown", "ctrl")
        xdotool("click", "5")
        wait_until(lambda: x_opacity(xid) == int(0xFFFFFFFF * 230 / 255), 10, "the pin at 90 %")
        xdotool("click", "--repeat", "12", "--delay", "30", "5")
        xdotool("keyup", "ctrl")
        wait_until(lambda: x_opacity(xid) == int(0xFFFFFFFF * 51 / 255), 10, "the pin at 20 %")

        # Its menu's Copy puts the capture on the clipboard, and the pin keeps the keyboard.
        xdotool("click", "3")
        wait_until(lambda: kvtest.visible_windows(kvtest.MENU_CLASS), 10, "the pin's menu")
        xdotool("key", "c")
        width, height = REGION[2] - REGION[0], REGION[3] - REGION[1]
        expected = kvtest.Image.from_function(width, height, lambda x, y: pattern(REGION[0] + x, REGION[1] + y))
        self.assertEqual(expected, wait_until(lambda: kvtest.clipboard_image(self.work), 10, "the copy"))
        wait_until(lambda: not kvtest.visible_windows(kvtest.MENU_CLASS), 10, "the menu closed")

        xdotool("key", "Escape")
        wait_until(lambda: not pins(), 10, "the pin closed by Escape")
        self.assertTrue(self.app.running())
        self.close(self.app)

    def test_several_pins_a_double_click_closes_one_and_the_frame_takes_the_rest(self):
        first = self.pin_region()
        self.settle()
        self.click_tool(PIN_TO_SCREEN)
        wait_until(lambda: len(pins()) == 2, 10, "two pins")
        kvtest.press_button(kvtest.CAPTURE_FULL_SCREEN)
        wait_until(lambda: not kvtest.frame().iconic and kvtest.has_image(), 20, "a full-screen capture")
        self.settle()
        self.click_tool(PIN_TO_SCREEN)
        wait_until(lambda: len(pins()) == 3, 10, "three pins")
        width, height = kvtest.screen_size()
        # The full screen's pin is centred on the work area: here the whole screen.
        self.assertIn((0, 0, width, height), [p.rect for p in pins()])

        # The newest pin covers the screen: a double-click on it closes that one alone.
        xdotool("mousemove", 30, 700)
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        wait_until(lambda: len(pins()) == 2, 10, "the double-clicked pin closed")
        self.assertEqual([first.rect] * 2, [p.rect for p in pins()])
        self.close(self.app)
        wait_until(lambda: not pins(), 10, "the pins closed with the frame")


if __name__ == "__main__":
    kvtest.main()
