"""The main window as a new user meets it and as it is left: the empty viewer says how to capture and
the page buttons are disabled where there is nothing to page; a save says it worked in the readout's
place; the window's size, place and maximized state come back at the next start, on a monitor that is
there."""

import os
import sqlite3

import kvtest
from kvtest import CAPTURE_FULL_SCREEN, NEXT_PAGE, PREV_PAGE, AppSteps, button, centre, press

VIEWER = "CImageViewerWnd"
NOTE_INK = (32, 120, 64)  # the note's colour in the tool strip


def dark_pixels(rect):
    """Pixels of text ink (much darker than the light grey background) in a rectangle of the screen."""
    left, top, right, bottom = rect
    image = kvtest.screenshot().crop(left, top, right - left, bottom - top)
    return sum(1 for y in range(0, image.height, 2) for x in range(0, image.width, 2)
               if sum(image.pixel(x, y)) < 3 * 170)


def frame_rect():
    return kvtest.frame().rect


def work_area():
    return tuple(int(v) for v in kvtest.probe("workarea").split()[:4])


class MainWindowTest(AppSteps):
    def test_first_look_explains_how_to_capture_and_page_buttons_follow_the_row(self):
        app = self.start()
        self.settle()
        viewer = kvtest.child(VIEWER)
        # The text stands in the middle of the empty viewer; its top and bottom quarters are bare.
        left, top, right, bottom = viewer.rect
        quarter = (bottom - top) // 4
        kvtest.wait_until(lambda: dark_pixels((left, top + quarter, right, bottom - quarter)) > 200, 10,
                          "the empty viewer's text")
        self.assertEqual(0, dark_pixels((left, top, right, top + quarter // 2)))
        # No favorites: nothing to page either way.
        self.assertFalse(button(PREV_PAGE).enabled)
        self.assertFalse(button(NEXT_PAGE).enabled)
        # A capture replaces the text.
        pattern = kvtest.Image.pattern(*kvtest.screen_size())
        kvtest.show_on_root(pattern, self.work, at=(2, 2))
        self.addCleanup(kvtest.clear_root)
        self.click_tool(CAPTURE_FULL_SCREEN)
        self.assert_captured(pattern)
        self.close(app)

        # More favorites than the row shows: only Next pages at first, only Prev at the end.
        os.remove(os.path.join(self.work, "imagedata.db"))
        kvtest.seed_database(self.work, 12)
        app = self.start()
        self.settle()
        self.assert_panel_fits_its_items()
        self.assertFalse(button(PREV_PAGE).enabled)
        self.assertTrue(button(NEXT_PAGE).enabled)
        pages = 0
        while button(NEXT_PAGE).enabled:
            press(*centre(button(NEXT_PAGE)))
            kvtest.wait_until(lambda: button(PREV_PAGE).enabled, 10, "Prev enabled after paging")
            pages += 1
            self.assertLess(pages, 12, "Next is disabled at the last page")
        press(*centre(button(PREV_PAGE)))
        kvtest.wait_until(lambda: button(NEXT_PAGE).enabled, 10, "Next enabled again after paging back")
        self.close(app)

    def assert_panel_fits_its_items(self):
        """The previews are shown at the display's scale, and the list ends a small gap below their
        texts, with no empty band."""
        lst = kvtest.child("CFavoriteList")
        width, height = lst.right - lst.left, lst.bottom - lst.top

        def drawn():
            shot = kvtest.screenshot().crop(lst.left, lst.top, width, height)
            row = [shot.pixel(x, kvtest.px(75)) != (255, 255, 255) for x in range(width)]
            return row.count(True) and (shot, row)
        shot, row = kvtest.wait_until(drawn, 10, "the previews drawn")
        shot.save_png(os.path.join(self.work, "panel.png"))
        first = row.index(True)
        run = next((x for x in range(first, width) if not row[x]), width) - first
        self.assertEqual(kvtest.px(150), run, "the first preview's width at this DPI")
        lowest_text = max(y for y in range(height) if any(sum(shot.pixel(x, y)) < 3 * 128
                                                           for x in range(first, first + run)))
        self.assertLessEqual(height - 1 - lowest_text, kvtest.px(16), "no empty band under the texts")

    def note_pixels(self):
        strip = kvtest.child("KVToolWnd")
        image = kvtest.screenshot().crop(strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top)
        return image.count_pixels(NOTE_INK)

    def test_a_save_says_its_file_name_for_a_few_seconds(self):
        pattern = kvtest.Image.pattern(*kvtest.screen_size())
        kvtest.show_on_root(pattern, self.work)
        self.addCleanup(kvtest.clear_root)
        app = self.start()
        self.settle()
        self.click_tool(CAPTURE_FULL_SCREEN)
        self.assert_captured(pattern)
        self.assertEqual(0, self.note_pixels())
        # At its smallest (the tool strip's width, at 200 %) the frame has no room beside the buttons for
        # the readout: the user makes it larger first.
        first = frame_rect()
        if first[2] - first[0] <= kvtest.px(kvtest.FRAME_MIN_WIDTH):
            kvtest.press(*centre(kvtest.maximize_button()))
            kvtest.wait_until(lambda: kvtest.frame().maximized, 10, "the frame maximized")
        kvtest.key("ctrl+s")
        dialog = kvtest.wait_until(lambda: (lambda found: 1152 in found and found)(kvtest.controls()), 15,
                                   "the Save dialog")
        press(*centre(dialog[1152]["rect"]))
        kvtest.key("ctrl+a")
        kvtest.type_text("confirmed", delay_ms=5)
        kvtest.key("Return")
        kvtest.wait_until(lambda: os.path.exists(os.path.join(self.work, "confirmed.png")), 15, "the file written")
        kvtest.wait_until(kvtest.no_dialog, 10, "no dialog after the save")
        kvtest.wait_until(lambda: self.note_pixels() > 30, 5, "the note in the readout's place")
        kvtest.screenshot(os.path.join(self.work, "saved-note.png"))
        # It goes by itself, and the size and zoom come back.
        kvtest.wait_until(lambda: self.note_pixels() == 0, 10, "the note gone after a few seconds")
        self.assertFalse(kvtest.controls(), "no dialog or message box at any point")
        self.close(app)

    def test_size_place_and_maximized_state_kept_across_a_restart(self):
        app = self.start()
        first = frame_rect()
        # Moved by its title band and made smaller from its bottom-right corner, as a user would.
        # Left by up to 100 pixels, staying on the screen.
        shift = min(100, first[0])
        kvtest.drag(first[0] + 300, first[1] + 12, first[0] + 300 - shift, first[1] + 42)
        kvtest.wait_until(lambda: frame_rect()[:2] == (first[0] - shift, first[1] + 30), 10, "the frame moved")
        moved = frame_rect()
        # Smaller where it can be; at its smallest (the tool strip's width at 200 %) a little larger.
        smallest = first[2] - first[0] <= kvtest.px(kvtest.FRAME_MIN_WIDTH)
        grow = (120, 10) if smallest else (-200, -150)
        kvtest.drag(moved[2] - 1, moved[3] - 1, moved[2] - 1 + grow[0], moved[3] - 1 + grow[1])
        kvtest.wait_until(lambda: frame_rect() != moved, 10, "the frame resized")
        left = frame_rect()
        if smallest:
            self.assertGreater(left[2] - left[0], first[2] - first[0])
        else:
            self.assertLess(left[2] - left[0], first[2] - first[0])
        self.close(app)

        app = self.start()
        self.assertEqual(left, frame_rect(), "the same size and place as when it was closed")
        # Maximized by a double-click on the title band, closed so, started again: maximized, and
        # restored to the place it had.
        kvtest.click(left[0] + 300, left[1] + 12, count=2)
        kvtest.wait_until(lambda: kvtest.frame().maximized, 10, "the frame maximized")
        self.close(app)
        app = self.start()
        kvtest.wait_until(lambda: kvtest.frame().maximized and frame_rect() == work_area(), 10,
                          "the frame maximized again at the start")
        kvtest.press(*centre(kvtest.maximize_button()))
        kvtest.wait_until(lambda: frame_rect() == left, 10, "restored to where it was")
        self.close(app)

    def test_a_place_on_a_monitor_that_is_gone_comes_back_onto_the_screen(self):
        # The file as a run on a second monitor right of this one left it.
        kvtest.make_db(os.path.join(self.work, "imagedata.db"))
        with sqlite3.connect(os.path.join(self.work, "imagedata.db")) as db:
            db.execute("CREATE TABLE tbl_setting(name TEXT PRIMARY KEY, value TEXT)")
            db.execute("INSERT INTO tbl_setting VALUES('window.placement', '2400 100 3400 800 0')")
        db.close()
        app = self.start()
        area = work_area()
        rect = frame_rect()
        # The size it was left with, though not below the smallest the frame takes at this DPI.
        size = (max(1000, kvtest.px(kvtest.FRAME_MIN_WIDTH)), max(700, kvtest.px(480)))
        self.assertEqual(size, (rect[2] - rect[0], rect[3] - rect[1]))
        self.assertTrue(area[0] <= rect[0] and rect[2] <= area[2] and area[1] <= rect[1] and rect[3] <= area[3],
                        f"{rect} inside the work area {area}")
        self.close(app)


if __name__ == "__main__":
    kvtest.main()
