#!/usr/bin/env python3
"""Regenerates Kestrava's artwork from the sources in res/art/.

Writes, relative to res/:
  bitmaps/<number>.bmp   button pictures, 24-bit BI_RGB, flattened on the frame grey
  bitmaps/<scale>/<number>.bmp  the same pictures drawn anew at 125, 150, 175 and 200 %, declared
                         under <number> + the scale's offset (see IDB_SCALE_STEP in resource.h)
  icons/kestrava.ico     application icon in the sizes Windows asks for (16 to 256 px; the 256 as PNG)
  icons/kestrava_small.ico  16 px icon for the title band
  cursors/hand_open.cur, cursors/hand_closed.cur  32 x 32 monochrome, hot spot (16, 3)
  art.rc                 resource script fragment declaring all of the above

Each motif SVG is drawn in the normal state's palette; the other states are made by
swapping palette colours, adding a plate behind the motif and, when pushed, shifting it
by one pixel. Resource numbers come from res/resource.h.

Needs python3, rsvg-convert and ImageMagick's convert. Run from anywhere:
  res/tools/render-art.py [--sheet build/art-sheet.png]
"""

import argparse
import collections
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

RES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ART = os.path.join(RES, "art")
BACKGROUND = (245, 245, 245)

# The application icon: the title bar, taskbar, Alt+Tab and Explorer each take the size they need at
# their DPI, and Windows scales whatever is nearest when a size is missing. The 16 px picture is drawn for
# its size; the others come from the large drawing. From 256 px on, images are stored as PNG.
ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
PNG_FROM = 256

# Colours the motif sources are drawn in (the normal state).
INK = "#3B4A5E"
ACCENT = "#1F74D4"
ACCENT_DARK = "#155AA8"
ACCENT_LIGHT = "#BFD8F6"
PAPER = "#FFFFFF"
METAL = "#8A97A8"

# Per state: palette swaps, plate fill and outline (None: no plate), motif shift.
TOOL_STATES = {
    "NORMAL": dict(swap={}, plate=None, shift=0),
    "HOVER": dict(
        swap={INK: "#2C3A4D", ACCENT: "#2A86F0", ACCENT_DARK: "#1A6AC4",
              ACCENT_LIGHT: "#CFE3FC", METAL: "#8592A4"},
        plate=("#E1EDFB", "#A8C8EE"), shift=0),
    "PUSHED": dict(
        swap={INK: "#27323F", ACCENT: "#1763BA", ACCENT_DARK: "#104C8F",
              ACCENT_LIGHT: "#A6C6EC", PAPER: "#F3F7FC", METAL: "#77849A"},
        plate=("#C6D9F1", "#86AADA"), shift=1),
    "DISABLED": dict(
        swap={INK: "#BCC1C8", ACCENT: "#C5CAD1", ACCENT_DARK: "#B5BBC3",
              ACCENT_LIGHT: "#E6E8EB", PAPER: "#FAFAFA", METAL: "#D2D6DB"},
        plate=None, shift=0),
}

# Caption buttons: flat, the whole button lights up; the glyph does not move.
CAPTION_STATES = {
    "NORMAL": dict(swap={}, fill=None),
    "HOVER": dict(swap={INK: "#1E2733"}, fill="#DCE3EE"),
    "PUSHED": dict(swap={INK: "#141A22"}, fill="#C3CEDF"),
}
CLOSE_STATES = {
    "NORMAL": dict(swap={}, fill=None),
    "HOVER": dict(swap={INK: "#FFFFFF"}, fill="#E81123"),
    "PUSHED": dict(swap={INK: "#FFFFFF"}, fill="#B20E1C"),
}

# Resource-name group -> (motif source, kind). The states come from resource.h.
MOTIFS = {
    "FULLSCREEN": ("fullscreen.svg", "tool"),
    "WINDOW": ("window.svg", "tool"),
    "REGION": ("region.svg", "tool"),
    "ZOOMIN": ("zoomin.svg", "tool"),
    "ZOOMOUT": ("zoomout.svg", "tool"),
    "MSPAINT": ("mspaint.svg", "tool"),
    "FAVORITE": ("favorite.svg", "tool"),
    "COPY": ("copy.svg", "tool"),
    "ENVIRONMENT": ("environment.svg", "tool"),
    "ABOUT": ("about.svg", "tool"),
    "SAVE": ("save.svg", "tool"),
    "DELAY": ("delay.svg", "tool"),
    "REPEAT": ("repeat.svg", "tool"),
    "PIN": ("pin.svg", "tool"),
    "EDIT": ("edit.svg", "tool"),
    "PREV": ("prev.svg", "small"),
    "NEXT": ("next.svg", "small"),
    "MINIMIZE": ("minimize.svg", "caption"),
    "MAXIMIZE": ("maximize.svg", "caption"),
    "RESTORE": ("restore.svg", "caption"),
    "CLOSE": ("close.svg", "close"),
}
SIZES = {"tool": (48, 48), "small": (20, 20), "caption": (29, 22), "close": (29, 22)}
STATE_ORDER = ["NORMAL", "HOVER", "PUSHED", "DISABLED"]
# Picture scales in percent, in the order of their resource offsets (0, 1, 2 ... times IDB_SCALE_STEP).
SCALES = [100, 125, 150, 175, 200]


def scaled(value, scale):
    """A 100 % figure at `scale` percent, rounded half up like the program's own scaling."""
    return (value * scale + 50) // 100

# Cursor pictures: 'X' black, '-' white, '.' transparent. 32 x 32, hot spot (16, 3).
HOT_SPOT = (16, 3)
HAND_OPEN = """
................................
................................
...............XX...............
..............X--XXX............
............XXX--X--X...........
...........X--X--X--X...........
...........X--X--X--XXX.........
...........X--X--X--X--X........
...........X--X--X--X--X........
...........X--X--X--X--X........
...........X--X--X--X--X........
......XX...X--X--X--X--X........
.....X--X..X--X--X--X--X........
.....X--X..X--X--X--X--X........
.....X---X.X-----------X........
......X---XX-----------X........
......X----------------X........
.......X---------------X........
.......X---------------X........
........X--------------X........
........X-------------X.........
.........X------------X.........
.........X-----------X..........
..........X----------X..........
..........X----------X..........
..........XXXXXXXXXXXX..........
................................
................................
................................
................................
................................
................................
"""
HAND_CLOSED = """
................................
................................
................................
................................
................................
................................
................................
................................
................................
............XX.XX.XX............
...........X--X--X--XXX.........
...........X--X--X--X--X........
........XXXX--X--X--X--X........
.......X---X-----------X........
.......X----X----------X........
.......X----X----------X........
........X---X----------X........
........X--X-----------X........
.........XX------------X........
.........X-------------X........
.........X-------------X........
.........X------------X.........
..........X-----------X.........
..........X----------X..........
..........XXXXXXXXXXXX..........
................................
................................
................................
................................
................................
................................
................................
"""


def read_resource_numbers():
    numbers = {}
    with open(os.path.join(RES, "resource.h"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"#define\s+(ID[BIC]_\w+)\s+(\d+)", line)
            if m:
                numbers[m.group(1)] = int(m.group(2))
    return numbers


def svg_body(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"<svg[^>]*>(.*)</svg>", text, re.S)
    return m.group(1)


def swap_colours(body, swap):
    table = {k.upper(): v for k, v in swap.items()}
    return re.sub(r"#[0-9A-Fa-f]{6}", lambda m: table.get(m.group(0).upper(), m.group(0)), body)


def compose(motif, kind, state, scale=100):
    w, h = SIZES[kind]
    body = svg_body(os.path.join(ART, motif))
    parts = []
    if kind in ("tool", "small"):
        s = TOOL_STATES[state]
        if s["plate"]:
            fill, edge = s["plate"]
            inset, radius = (2.5, 7) if kind == "tool" else (0.5, 3.5)
            parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s"/>'
                         % (inset, inset, w - 2 * inset, h - 2 * inset, radius, fill, edge))
        body = swap_colours(body, s["swap"])
        # The pushed motif moves by whole pixels at every scale, so that it stays crisp.
        shift = scaled(s["shift"], scale) * 100.0 / scale
    else:
        s = (CLOSE_STATES if kind == "close" else CAPTION_STATES)[state]
        if s["fill"]:
            parts.append('<rect width="%d" height="%d" fill="%s"/>' % (w, h, s["fill"]))
        body = swap_colours(body, s["swap"])
        shift = 0
    parts.append('<g transform="translate(%g %g)">%s</g>' % (shift, shift, body))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>'
            % (scaled(w, scale), scaled(h, scale), w, h, "".join(parts)))


def rasterize(svg_text, w, h, tmp):
    """Renders SVG text to raw RGBA bytes (top-down rows)."""
    svg_path = os.path.join(tmp, "in.svg")
    png_path = os.path.join(tmp, "out.png")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg_text)
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-o", png_path, svg_path], check=True)
    raw = subprocess.run(["convert", png_path, "-depth", "8", "rgba:-"],
                         check=True, stdout=subprocess.PIPE).stdout
    if len(raw) != w * h * 4:
        sys.exit("unexpected raster size for %dx%d" % (w, h))
    return raw


def flatten(rgba, background):
    out = bytearray()
    for i in range(0, len(rgba), 4):
        r, g, b, a = rgba[i:i + 4]
        for c, bg in ((r, background[0]), (g, background[1]), (b, background[2])):
            out.append((c * a + bg * (255 - a) + 127) // 255)
    return bytes(out)


def write_bmp24(path, w, h, rgb):
    row = (w * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        line = rgb[y * w * 3:(y + 1) * w * 3]
        for x in range(w):
            r, g, b = line[x * 3:x * 3 + 3]
            pixels += bytes((b, g, r))
        pixels += b"\0" * (row - w * 3)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 54))
        f.write(header)
        f.write(pixels)


def check_bmp24(path, w, h):
    with open(path, "rb") as f:
        data = f.read(54)
    width, height, planes, bpp, compression = struct.unpack_from("<iiHHI", data, 18)
    if data[:2] != b"BM" or (width, height, planes, bpp, compression) != (w, h, 1, 24, 0):
        sys.exit("%s: bad header" % path)


def icon_image(rgba, size):
    """One ICO image: 32-bit BGRA DIB (bottom-up) plus its AND mask."""
    xor = bytearray()
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_row)
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(and_mask)


def png_image(rgba, size):
    """A PNG file of 8-bit RGBA, written without metadata so that the output depends on the pixels alone."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def write_ico(path, images):
    """images: list of (size, rgba)."""
    blobs = [png_image(rgba, size) if size >= PNG_FROM else icon_image(rgba, size) for size, rgba in images]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for (size, _), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


def parse_template(text):
    rows = [r for r in text.strip().splitlines()]
    if len(rows) != 32 or any(len(r) != 32 for r in rows):
        sys.exit("cursor templates must be 32 x 32")
    return rows


def write_cur(path, rows, hot_spot):
    """Monochrome cursor: XOR mask (1 = white) then AND mask (1 = transparent), rows bottom-up."""
    xor = bytearray()
    and_mask = bytearray()
    for row in reversed(rows):
        x_bits, a_bits = 0, 0
        for ch in row:
            x_bits = (x_bits << 1) | (ch == "-")
            a_bits = (a_bits << 1) | (ch == ".")
        xor += struct.pack(">I", x_bits)
        and_mask += struct.pack(">I", a_bits)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(xor) + len(and_mask), 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = header + palette + bytes(xor) + bytes(and_mask)
    out = struct.pack("<HHH", 0, 2, 1)
    out += struct.pack("<BBBBHHII", 32, 32, 2, 0, hot_spot[0], hot_spot[1], len(image), 22)
    with open(path, "wb") as f:
        f.write(out + image)


Picture = collections.namedtuple("Picture", "name number group state motif kind")


def button_pictures(numbers):
    """Yields a Picture for every button bitmap in resource.h."""
    for name, number in sorted(numbers.items(), key=lambda kv: kv[1]):
        m = re.match(r"IDB_(\w+)_(NORMAL|HOVER|PUSHED|DISABLED)$", name)
        if not m:
            continue
        group, state = m.groups()
        if group not in MOTIFS:
            sys.exit("no motif for %s" % name)
        motif, kind = MOTIFS[group]
        yield Picture(name, number, group, state, motif, kind)


def scale_offset(numbers, scale):
    return numbers["IDB_SCALE_STEP"] * SCALES.index(scale)


def picture_path(p, scale):
    if scale == 100:
        return "bitmaps/%d.bmp" % p.number
    return "bitmaps/%d/%d.bmp" % (scale, p.number)


def write_rc(pictures, numbers):
    lines = ["// Artwork: button pictures, icons and cursors. Regenerated by tools/render-art.py.",
             '#include "resource.h"', "",
             'IDI_KESTRAVA ICON "icons/kestrava.ico"',
             'IDI_KESTRAVA_SMALL ICON "icons/kestrava_small.ico"', "",
             'IDC_HAND_OPEN CURSOR "cursors/hand_open.cur"',
             'IDC_HAND_CLOSED CURSOR "cursors/hand_closed.cur"', ""]
    groups = list(MOTIFS)
    ordered = sorted(pictures, key=lambda p: (groups.index(p.group), STATE_ORDER.index(p.state)))
    for p in ordered:
        lines.append('%s BITMAP "%s"' % (p.name, picture_path(p, 100)))
    for scale in SCALES[1:]:
        lines += ["", "// At %d %%." % scale]
        for p in ordered:
            lines.append('%d BITMAP "%s"' % (p.number + scale_offset(numbers, scale), picture_path(p, scale)))
    with open(os.path.join(RES, "art.rc"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def make_sheet(path, pictures, tmp):
    """Contact sheet: one row per button, states left to right, enlarged 3x."""
    numbers = {(p.group, p.state): p.number for p in pictures}
    blank = os.path.join(tmp, "blank.png")
    subprocess.run(["convert", "-size", "3x3", "xc:rgb(245,245,245)", blank], check=True)
    args = ["montage"]
    for group in MOTIFS:
        for state in STATE_ORDER:
            number = numbers.get((group, state))
            if number is None:
                args += ["-label", "", blank]
                continue
            scaled = os.path.join(tmp, "sheet_%d.png" % number)
            subprocess.run(["convert", os.path.join(RES, "bitmaps", "%d.bmp" % number),
                            "-filter", "point", "-resize", "300%", scaled], check=True)
            args += ["-label", "%s %s %d" % (group.lower(), state.lower(), number), scaled]
    args += ["-tile", "4x", "-geometry", "144x144+8+8>", "-background", "rgb(245,245,245)",
             "-pointsize", "11", path]
    subprocess.run(args, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sheet", help="also write a contact sheet PNG of every button picture")
    args = parser.parse_args()

    numbers = read_resource_numbers()
    pictures = list(button_pictures(numbers))
    for sub in ("bitmaps", "icons", "cursors"):
        os.makedirs(os.path.join(RES, sub), exist_ok=True)

    with tempfile.TemporaryDirectory() as tmp:
        for scale in SCALES:
            os.makedirs(os.path.dirname(os.path.join(RES, picture_path(pictures[0], scale))), exist_ok=True)
            for p in pictures:
                w, h = (scaled(v, scale) for v in SIZES[p.kind])
                rgba = rasterize(compose(p.motif, p.kind, p.state, scale), w, h, tmp)
                out = os.path.join(RES, picture_path(p, scale))
                write_bmp24(out, w, h, flatten(rgba, BACKGROUND))
                check_bmp24(out, w, h)

        big = os.path.join(ART, "kestrava.svg")
        small = os.path.join(ART, "kestrava-16.svg")
        with open(big, encoding="utf-8") as f:
            big_svg = f.read()
        with open(small, encoding="utf-8") as f:
            small_svg = f.read()
        icon16 = rasterize(small_svg, 16, 16, tmp)
        write_ico(os.path.join(RES, "icons", "kestrava.ico"),
                  [(size, icon16 if size == 16 else rasterize(big_svg, size, size, tmp)) for size in ICON_SIZES])
        write_ico(os.path.join(RES, "icons", "kestrava_small.ico"), [(16, icon16)])

        write_cur(os.path.join(RES, "cursors", "hand_open.cur"), parse_template(HAND_OPEN), HOT_SPOT)
        write_cur(os.path.join(RES, "cursors", "hand_closed.cur"), parse_template(HAND_CLOSED), HOT_SPOT)

        write_rc(pictures, numbers)

        if args.sheet:
            os.makedirs(os.path.dirname(os.path.abspath(args.sheet)), exist_ok=True)
            make_sheet(args.sheet, pictures, tmp)
    print("wrote %d button pictures at %d scales, 2 icons, 2 cursors and art.rc" % (len(pictures), len(SCALES)))


if __name__ == "__main__":
    main()
