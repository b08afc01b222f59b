"""Takes the README's screenshots of the real kestrava.exe, and the main window at a scaled display's DPI:
run by scripts/screenshots.sh inside the headless test environment. Usage:
    screenshots.py OUT_DIR            the README's pictures (96 DPI)
    screenshots.py OUT_DIR --all      also the frame empty and with favorites, as named below
With KV_DPI set (144, 192) the pictures are taken at that DPI, in the test prefix's copy for it."""
import os
import sqlite3
import sys

import kvtest

NAMES = ["Harbour at dawn", "Build log, failing test", "Invoice draft", "Map: the walk to the station",
         "Chart of the week", "Dialog with a typo", "Login page"]
SOURCES = ["plasma:steelblue-orange", "gradient:navy-skyblue", "pattern:checkerboard", "plasma:green-khaki",
           "gradient:darkred-gold", "pattern:hexagons", "plasma:purple-pink"]


def seed_favorites(work):
    """Favorites made as the program stores them: an image and a 150 x 150 preview of it on white."""
    db = sqlite3.connect(os.path.join(work, "imagedata.db"))
    db.execute(kvtest.CREATE_FAVORITES)
    for i, (name, source) in enumerate(zip(NAMES, SOURCES)):
        image_path = os.path.join(work, f"fav{i}.png")
        kvtest.run(["convert", "-seed", str(i + 1), "-size", "960x540", source, image_path], timeout=60)
        image = kvtest.run_bytes(["convert", image_path, "-type", "TrueColor", "bmp3:-"])[14:]
        preview = kvtest.run_bytes(["convert", image_path, "-resize", "150x150", "-background", "white",
                                    "-gravity", "center", "-extent", "150x150", "-type", "TrueColor",
                                    "bmp3:-"])[14:]
        db.execute("INSERT INTO tbl_favorite(name, time, image, previewimage, imagecx, imagecy) "
                   "VALUES(?,?,?,?,?,?)", (name, f"2026-12-{20 - i} 10:{10 + i}:00", image, preview, 960, 540))
    db.commit()
    db.close()


def frame_picture(path):
    """The frame alone, as it stands on the screen."""
    kvtest.settle()
    left, top, right, bottom = kvtest.frame().rect
    kvtest.screenshot().crop(left, top, right - left, bottom - top).save_png(path)
    print(path)


def desktop(work):
    """Something to capture: a desktop picture under the frame."""
    size = kvtest.screen_size()
    path = os.path.join(work, "desktop.png")
    # A calm gradient with a few window-like cards: small as a PNG, and something to select.
    w, h = size
    cards = []
    for i, (x, y, cw, ch, colour) in enumerate([(0.08, 0.12, 0.30, 0.34, "#fdfdfd"), (0.46, 0.20, 0.40, 0.46, "#f4f7fb"),
                                                 (0.16, 0.58, 0.34, 0.28, "#fffaf0")]):
        x0, y0 = int(x * w), int(y * h)
        x1, y1 = x0 + int(cw * w), y0 + int(ch * h)
        cards += ["-fill", colour, "-stroke", "#7a8aa0", "-draw", f"roundrectangle {x0},{y0} {x1},{y1} 10,10",
                  "-fill", "#2f6fc0", "-stroke", "none", "-draw", f"rectangle {x0},{y0} {x1},{y0 + 28}"]
        for line in range(4):
            ly = y0 + 56 + line * 26
            cards += ["-fill", "#c5ceda", "-draw", f"rectangle {x0 + 24},{ly} {x1 - 40 - 60 * line},{ly + 10}"]
    kvtest.run(["convert", "-size", f"{w}x{h}", "gradient:#6d9bd6-#d7e8f5", *cards, path], timeout=60)
    kvtest.run(["display", "-window", "root", path], timeout=60, check=False)


def close(app):
    kvtest.post_close(kvtest.frame().hwnd)
    app.wait_exit()


def main():
    out = os.path.abspath(sys.argv[1])
    every = "--all" in sys.argv[2:]
    os.makedirs(out, exist_ok=True)
    suffix = "" if kvtest.DPI == 96 else f"-dpi{kvtest.DPI}"
    stop = kvtest.use_dpi_prefix(kvtest.DPI) if kvtest.DPI != 96 else None
    try:
        work = kvtest.fresh_dir("screenshots", str(kvtest.DPI))
        desktop(work)
        app = kvtest.App(work).start()
        try:
            kvtest.wait_ready()
            frame_picture(os.path.join(out, f"first-look{suffix}.png"))
            close(app)
        finally:
            app.kill()

        seed_favorites(work)
        app = kvtest.App(work).start()
        try:
            kvtest.wait_ready()
            if every:
                frame_picture(os.path.join(out, f"favorites{suffix}.png"))
            kvtest.capture_full_screen()
            # The whole capture in view (Ctrl+0), with the viewer's own grey beside it.
            kvtest.activate(kvtest.find_win_window(cls=kvtest.FRAME_CLASS).xid)
            kvtest.key("ctrl+0")
            viewer = kvtest.child("CImageViewerWnd")
            kvtest.wait_until(lambda: kvtest.pixel_on_screen(viewer.left + 2, (viewer.top + viewer.bottom) // 2)
                              == (245, 245, 245), 10, "the capture fitted into the viewer")
            frame_picture(os.path.join(out, f"main-window{suffix}.png"))
            # The region overlay with a drag under way, the magnifier at the pointer.
            kvtest.settle()
            kvtest.press_button(kvtest.CAPTURE_REGION)
            kvtest.wait_until(lambda: kvtest.visible_windows("CTemparyScreenWnd"), 15, "the overlay")
            w, h = kvtest.screen_size()
            # From above the first card to the corner of the second one's title bar, under the lens.
            start, end = (int(0.20 * w), int(0.07 * h)), (int(0.46 * w) + 6, int(0.20 * h) + 12)
            kvtest.mouse_move(*start)
            kvtest.mouse_down()
            for step in range(1, 11):
                kvtest.mouse_move(start[0] + (end[0] - start[0]) * step // 10, start[1] + (end[1] - start[1]) * step // 10)
            kvtest.wait_until(lambda: kvtest.pointer() == end, 5, "the pointer at the drag's end")
            path = os.path.join(out, f"region-capture{suffix}.png")
            kvtest.screenshot(path)
            print(path)
            kvtest.mouse_up()
            kvtest.wait_until(lambda: not kvtest.frame().iconic, 15, "the frame back after the capture")
            close(app)
        finally:
            app.kill()
    finally:
        if stop:
            stop()


if __name__ == "__main__":
    main()
