#!/usr/bin/env python3
"""Checks the application icons.

  icons_test.py pictures ICON-DIR
      Each PNG is a valid file of the size its folder names and shows the
      window picture; the SVG draws the same picture as the 48x48 PNG.
  icons_test.py reproducible ICON-DIR MAKE-ICONS
      make-icons writes exactly the checked-in files.

The PNG files are decoded here with zlib rather than by make-icons' own
code, so a fault in its encoder cannot hide itself.
"""

import filecmp
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

NAME = "zumo-vellacor"
SIZES = (16, 32, 48)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def decode_png(path):
    """Returns (width, height, rows of (r, g, b, a) tuples) for an 8-bit RGBA
    PNG without interlacing, the only kind the icons are written as."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    pos, chunks = 8, []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"bad CRC on chunk {kind!r}")
        chunks.append((kind, body))
        pos += 12 + length
    kinds = [k for k, _ in chunks]
    if kinds[0] != b"IHDR" or kinds[-1] != b"IEND" or b"IDAT" not in kinds:
        raise ValueError(f"chunks out of order: {kinds}")
    width, height, depth, colour, compression, filtering, interlace = struct.unpack(
        ">IIBBBBB", chunks[0][1])
    if (depth, colour, compression, filtering, interlace) != (8, 6, 0, 0, 0):
        raise ValueError("not 8-bit RGBA without interlacing")
    # decompressobj, unlike decompress, says whether the stream really ended
    # (and so whether its Adler-32 was read and checked) and what followed.
    inflater = zlib.decompressobj()
    raw = inflater.decompress(b"".join(b for k, b in chunks if k == b"IDAT"))
    if not inflater.eof or inflater.unused_data:
        raise ValueError("image data is not exactly one complete zlib stream")
    stride = 1 + 4 * width
    if len(raw) != stride * height:
        raise ValueError(f"{len(raw)} bytes of image data for {width}x{height}")
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        if line[0] != 0:
            raise ValueError(f"row {y} uses filter {line[0]}, which this reader does not undo")
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


def is_black(p):
    return p[3] == 255 and max(p[:3]) < 64


def is_white(p):
    return p[3] == 255 and min(p[:3]) > 224


def is_cyan(p):
    return p[3] == 255 and p[0] < 64 and min(p[1:3]) > 192


def check_picture(label, size, rows):
    """Finds the window in the picture by its colours, not by coordinates
    copied from make-icons, and checks its parts are where they belong."""
    opaque = [(x, y) for y in range(size) for x in range(size) if rows[y][x][3] > 0]
    if not check(opaque, f"{label}: the picture is blank"):
        return
    left = min(x for x, _ in opaque)
    right = max(x for x, _ in opaque)
    top = min(y for _, y in opaque)
    bottom = max(y for _, y in opaque)
    check(right - left + 1 >= size * 3 // 4 and bottom - top + 1 >= size * 3 // 4,
          f"{label}: the window ({left},{top})-({right},{bottom}) fills too little of the icon")
    check(rows[0][0][3] == 0, f"{label}: the corner is not transparent")

    outline = ([rows[top][x] for x in range(left, right + 1)]
               + [rows[bottom][x] for x in range(left, right + 1)]
               + [rows[y][left] for y in range(top, bottom + 1)]
               + [rows[y][right] for y in range(top, bottom + 1)])
    check(all(is_black(p) for p in outline), f"{label}: the window outline is not all black")

    # The title bar: the rows under the top edge whose first inside pixel is
    # cyan. The bar must be cyan for most of its width and end, at the right,
    # in a close box of black and white with no cyan in it.
    title = [y for y in range(top + 1, bottom) if is_cyan(rows[y][left + 1])]
    if not check(title and title[0] == top + 1, f"{label}: no cyan title bar under the top edge"):
        return
    check(title == list(range(title[0], title[-1] + 1)), f"{label}: the title bar is broken")
    inside = range(left + 1, right)
    for y in title:
        cyan = sum(is_cyan(rows[y][x]) for x in inside)
        check(cyan >= len(inside) // 2, f"{label}: title bar row {y} is only {cyan} pixels cyan")
    # The close box is square, so its face is as wide as the bar is tall.
    face = range(right - len(title), right)
    box = [rows[y][x] for y in title for x in face]
    check(not any(is_cyan(p) for p in box), f"{label}: cyan where the close box belongs")
    check(any(is_white(p) for p in box) and any(is_black(p) for p in box),
          f"{label}: the close box is not black and white")
    check(all(is_black(rows[y][face.start - 1]) for y in title),
          f"{label}: no black edge between the title bar and the close box")

    # A black line under the title bar, then the client area: all white.
    separator = title[-1] + 1
    check(all(is_black(rows[separator][x]) for x in inside),
          f"{label}: no black line under the title bar")
    client = [rows[y][x] for y in range(separator + 1, bottom) for x in inside]
    check(len(client) >= len(inside) * 3, f"{label}: the client area is too small")
    check(client and all(is_white(p) for p in client), f"{label}: the client area is not all white")


def rasterise_svg(path):
    """Paints the SVG's rectangles on a grid the size of its view box. The
    icon is built from whole-unit rectangles only, so anything else in the
    file is a fault: it would not match the bitmaps."""
    svg_ns = "{http://www.w3.org/2000/svg}"
    root = ET.parse(path).getroot()
    if root.tag != svg_ns + "svg":
        raise ValueError(f"root element is {root.tag}")
    box = [float(v) for v in root.get("viewBox", "").split()]
    if len(box) != 4 or box[:2] != [0, 0] or box[2] != box[3]:
        raise ValueError(f"view box {root.get('viewBox')!r} is not a square from 0,0")
    size = int(box[2])
    grid = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for element in root.iter():
        if element is root or element.tag == svg_ns + "title":
            continue
        if element.tag != svg_ns + "rect":
            raise ValueError(f"unexpected element {element.tag}")
        x, y, w, h = (int(element.get(a)) for a in ("x", "y", "width", "height"))
        fill = element.get("fill")
        if not (fill.startswith("#") and len(fill) == 7):
            raise ValueError(f"fill {fill!r} is not a #rrggbb colour")
        colour = tuple(int(fill[i:i + 2], 16) for i in (1, 3, 5)) + (255,)
        for row in range(y, y + h):
            for col in range(x, x + w):
                grid[row][col] = colour
    return size, grid


def pictures(icon_dir):
    decoded = {}
    for size in SIZES:
        label = f"{size}x{size}"
        path = os.path.join(icon_dir, label, NAME + ".png")
        try:
            width, height, rows = decode_png(path)
        except (OSError, ValueError, zlib.error) as error:
            check(False, f"{label}: cannot decode {path}: {error}")
            continue
        if check((width, height) == (size, size), f"{label}: the image is {width}x{height}"):
            decoded[size] = rows
            check_picture(label, size, rows)

    path = os.path.join(icon_dir, "scalable", NAME + ".svg")
    try:
        size, grid = rasterise_svg(path)
    except (OSError, ValueError, TypeError, ET.ParseError) as error:
        check(False, f"scalable: cannot read {path}: {error}")
        return
    check_picture("scalable", size, grid)
    if size in decoded:
        check(grid == decoded[size], f"scalable: the SVG does not match the {size}x{size} PNG")
    else:
        check(False, f"scalable: the SVG's size {size} is none of the PNG sizes")


def reproducible(icon_dir, make_icons):
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run([make_icons, out], capture_output=True, text=True)
        if not check(run.returncode == 0, f"make-icons failed ({run.returncode}): {run.stderr}"):
            return

        def files(top):
            found = set()
            for folder, _, names in os.walk(top):
                found.update(os.path.relpath(os.path.join(folder, n), top) for n in names)
            return found

        made, checked_in = files(out), files(icon_dir)
        check(made == checked_in, f"make-icons wrote {sorted(made)}, packaging/icons has {sorted(checked_in)}")
        for name in sorted(made & checked_in):
            check(filecmp.cmp(os.path.join(out, name), os.path.join(icon_dir, name), shallow=False),
                  f"{name} differs from the checked-in copy; run make-icons packaging/icons")


def main(argv):
    if len(argv) == 3 and argv[1] == "pictures":
        pictures(argv[2])
    elif len(argv) == 4 and argv[1] == "reproducible":
        reproducible(argv[2], argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
