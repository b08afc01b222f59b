"""The copy button of the real kestrava.exe, read back by a native X client (xclip): the clipboard holds
the current image at its full size whatever the viewer's zoom, and a second copy replaces the first."""

import os
import subprocess

import kvtest
from kvtest import Image
from appsteps import AppSteps, frame_state, inverted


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


def set_root_pattern(image, work):
    """Paints the root window's background; checked at a corner the centred frame does not cover."""
    path = image.save_png(os.path.join(work, "root-pattern.png"))
    kvtest.run(["display", "-window", "root", path], timeout=30, check=False)
    kvtest.wait_until(lambda: kvtest.pixel_on_screen(2, 2) == image.pixel(2, 2), 5, "the root pattern on screen")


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
        self.click_tool("CCopyButton")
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
        self.click_tool("CCaptureFullScreenButton")
        self.assert_captured(first)
        self.zoom("CZoomInButton", 3)
        self.assertIsNone(clipboard_image(self.work), "no image on the clipboard before the copy")
        self.copy_and_expect(first, "first copy")

        # A second capture of another pattern, zoomed out this time, and copied again.
        second = inverted(first)
        set_root_pattern(second, self.work)
        before = self.viewer_image()
        self.settle()
        self.click_tool("CCaptureFullScreenButton")
        kvtest.wait_until(lambda: not frame_state()["iconic"] and self.viewer_image() != before, 10,
                          "the second capture in the viewer", interval=0.3)
        self.zoom("CZoomOutButton", 3)
        self.copy_and_expect(second, "second copy")
        self.close(app)


if __name__ == "__main__":
    kvtest.main()
