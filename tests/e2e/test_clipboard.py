"""The copy button of the real kestrava.exe, read back by a native X client (xclip): the clipboard holds
the current image at its full size whatever the viewer's zoom, and a second copy replaces the first."""

import kvtest
from kvtest import COPY, CAPTURE_FULL_SCREEN, ZOOM_IN, ZOOM_OUT, AppSteps, Image, clipboard_image, inverted


class Clipboard(AppSteps):
    def take_text_clipboard(self):
        kvtest.own_clipboard_with_text(self)

    def zoom(self, button, clicks):
        before = self.viewer_image()
        for _ in range(clicks):
            self.click_tool(button)
        self.park_mouse()
        kvtest.wait_until(lambda: self.viewer_image() != before, 5, f"the viewer changed by {button}", interval=0.3)

    def copy_and_expect(self, expected, what):
        # The clipboard may still offer the previous copy for a moment: what counts is the first image
        # that differs from it.
        previous = clipboard_image(self.work)

        def new_image():
            image = clipboard_image(self.work)
            return image if image is not None and image != previous else None
        self.click_tool(COPY)
        got = kvtest.wait_until(new_image, 15, f"a new image on the clipboard ({what})", interval=0.3)
        self.assertEqual(expected.size, got.size, f"{what}: the clipboard holds the image at full size")
        self.assertIsNone(got.first_difference(expected), f"{what}: the clipboard holds the captured pixels")

    def test_copy_is_the_full_image_whatever_the_zoom_and_replaces(self):
        first = Image.pattern(*kvtest.screen_size())
        kvtest.show_on_root(first, self.work)
        self.addCleanup(kvtest.clear_root)
        self.take_text_clipboard()
        app = self.start()
        self.settle()
        self.click_tool(CAPTURE_FULL_SCREEN)
        self.assert_captured(first)
        self.zoom(ZOOM_IN, 3)
        self.assertIsNone(clipboard_image(self.work), "no image on the clipboard before the copy")
        self.copy_and_expect(first, "first copy")

        # A second capture of another pattern, zoomed out this time, and copied again.
        second = inverted(first)
        # Checked at a corner the centred frame does not cover.
        kvtest.show_on_root(second, self.work, at=(2, 2))
        before = self.viewer_image()
        self.settle()
        self.click_tool(CAPTURE_FULL_SCREEN)
        kvtest.wait_until(lambda: not kvtest.frame().iconic and self.viewer_image() != before, 10,
                          "the second capture in the viewer", interval=0.3)
        self.zoom(ZOOM_OUT, 3)
        self.copy_and_expect(second, "second copy")
        self.close(app)


if __name__ == "__main__":
    kvtest.main()
