"""The frame's own mouse handling with real X input under the window manager: maximize and restore by
the caption button and by double-clicking the title band, then moving by the title band, after which
the frame must still answer hover, clicks and drags."""
import kvtest


def frame_rect():
    return kvtest.frame().rect


def work_area():
    return tuple(int(v) for v in kvtest.probe("workarea").split()[:4])


class FrameMouseTest(kvtest.TestCase):
    def setUp(self):
        super().setUp()
        self.app = self.start_app()
        kvtest.activate(self.app.windows()[0])

    def wait_rect(self, rect, what):
        kvtest.wait_until(lambda: frame_rect() == rect, 10, what)

    def press_maximize_button(self):
        kvtest.press(*kvtest.centre(kvtest.maximize_button()))

    def double_click_title(self):
        left, top = frame_rect()[:2]
        kvtest.click(left + 300, top + 12, count=2)

    def drag_title(self, dx, dy):
        before = frame_rect()
        kvtest.drag(before[0] + 300, before[1] + 12, before[0] + 300 + dx, before[1] + 12 + dy)
        moved = (before[0] + dx, before[1] + dy, before[2] + dx, before[3] + dy)
        self.wait_rect(moved, f"the frame moved by {dx},{dy} from {before}")

    def assert_tooltip_on_hover(self):
        x, y = kvtest.centre(kvtest.button(kvtest.CLOSE))
        kvtest.mouse_move(x - 40, y + 60)
        kvtest.mouse_move(x, y)
        kvtest.find_win_window(cls="tooltips_class32", timeout=10)
        kvtest.mouse_move(x - 40, y + 60)

    def check_toggle_then_move(self, toggle):
        restored = frame_rect()
        work = work_area()
        toggle()
        self.wait_rect(work, "the frame maximized to the work area")
        kvtest.screenshot(f"{self.work}/maximized.png")
        toggle()
        self.wait_rect(restored, "the frame restored")
        self.drag_title(100, 50)
        kvtest.screenshot(f"{self.work}/moved.png")
        # From here on the frame must still answer the mouse: hover, drags and clicks.
        self.assert_tooltip_on_hover()
        self.drag_title(-60, -30)
        toggle()
        self.wait_rect(work, "the frame maximized again")
        toggle()
        self.wait_rect((restored[0] + 40, restored[1] + 20, restored[2] + 40, restored[3] + 20),
                       "the frame restored again")

    def test_caption_button_maximize_restore_then_move(self):
        self.check_toggle_then_move(self.press_maximize_button)

    def test_double_click_on_the_title_band_toggles_then_move(self):
        self.check_toggle_then_move(self.double_click_title)

    def test_a_maximized_frame_is_not_moved_by_dragging(self):
        work = work_area()
        self.press_maximize_button()
        self.wait_rect(work, "the frame maximized")
        kvtest.drag(work[0] + 300, work[1] + 12, work[0] + 400, work[1] + 112)
        # The frame has dealt with the drag once it answers the hover that comes after it.
        self.assert_tooltip_on_hover()
        self.assertEqual(work, frame_rect())


if __name__ == "__main__":
    kvtest.main()
