"""Kestrava's notification icon where the display has no X system tray: Wine shows it in a window of its
own (in a copy of the test prefix that has that window on), and its menu starts a capture there too."""
import kvtest
import test_tray


class TrayWindowEndToEnd(kvtest.AppSteps):
    menu_starts_a_region_capture = test_tray.TrayEndToEnd.menu_starts_a_region_capture

    def test_the_menu_in_wines_own_tray_window_starts_a_capture(self):
        app = self.start()
        self.assertTrue(kvtest.visible_windows("__winex11_standalone_tray"), "Wine's own window holds the icon")
        self.menu_starts_a_region_capture("tray-menu-wine.png")
        self.close(app)


if __name__ == "__main__":
    stop = kvtest.use_prefix_with_tray_window()
    try:
        kvtest.main()
    finally:
        stop()
