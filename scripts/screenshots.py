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
    kvtest.run(["convert", "-seed", "7", "-size", f"{size[0]}x{size[1]}", "plasma:skyblue-seagreen",
                "-blur", "0x3", path], timeout=60)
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
            frame_picture(os.path.join(out, f"main-window{suffix}.png"))
            # The region overlay with a drag under way, the magnifier at the pointer.
            kvtest.settle()
            kvtest.press_button(kvtest.CAPTURE_REGION)
            kvtest.wait_until(lambda: kvtest.visible_windows("CTemparyScreenWnd"), 15, "the overlay")
            w, h = kvtest.screen_size()
            kvtest.mouse_move(w // 4, h // 4)
            kvtest.mouse_down()
            for step in range(1, 11):
                kvtest.mouse_move(w // 4 + step * w // 30, h // 4 + step * h // 40)
            end = (w // 4 + 10 * w // 30, h // 4 + 10 * h // 40)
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
