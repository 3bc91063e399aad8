#!/usr/bin/env python3
"""Draws the program's own cursors as 32x32 monochrome .cur files: the
workspace's eight crop cursors and the eyedropper of the HTML dialogs.

Each crop cursor is a crop bracket at the side or corner its handle sits on,
with a double arrow across the edge the handle moves, hot spot in the middle.
The eyedropper is a pipette from its bulb at the top right down to its tip at
the bottom left, which is the hot spot. Black with a white outline. Run it
again only when the artwork changes."""
import struct

SIZE = 32
CENTRE = 15
# Resource id: the handle's side as a step from the centre (x right, y down).
HANDLES = {193: (1, -1), 194: (0, -1), 190: (-1, -1), 188: (-1, 0),
           189: (-1, 1), 187: (0, 1), 192: (1, 1), 191: (1, 0)}
EYEDROPPER = 185
EYEDROPPER_TIP = (1, 30)


def sign(value):
    return (value > 0) - (value < 0)


def line(points, x0, y0, x1, y1):
    steps = max(abs(x1 - x0), abs(y1 - y0))
    for n in range(steps + 1):
        points.add((x0 + (x1 - x0) * n // steps, y0 + (y1 - y0) * n // steps))


def arrow_head(points, tip_x, tip_y, dx, dy):
    """Two strokes back from the tip, at 45 degrees to the arrow's direction."""
    for turn in (1, -1):
        # The direction rotated by +-135 degrees, as a whole-pixel step.
        bx = sign(-dx - turn * dy)
        by = sign(-dy + turn * dx)
        line(points, tip_x, tip_y, tip_x + 4 * bx, tip_y + 4 * by)


def shape(dx, dy):
    points = set()
    # The double arrow through the centre, along the handle's direction.
    reach = 7 if dx and dy else 9
    line(points, CENTRE - reach * dx, CENTRE - reach * dy, CENTRE + reach * dx, CENTRE + reach * dy)
    arrow_head(points, CENTRE + reach * dx, CENTRE + reach * dy, dx, dy)
    arrow_head(points, CENTRE - reach * dx, CENTRE - reach * dy, -dx, -dy)
    # The crop bracket beyond the outer arrow head: an L at a corner, a bar with
    # two feet at a side.
    far = 13
    if dx and dy:
        cx, cy = CENTRE + far * dx, CENTRE + far * dy
        line(points, cx, cy, cx - 6 * dx, cy)
        line(points, cx, cy, cx, cy - 6 * dy)
    else:
        px, py = dy, dx  # along the edge
        cx, cy = CENTRE + far * dx, CENTRE + far * dy
        line(points, cx - 6 * px, cy - 6 * py, cx + 6 * px, cy + 6 * py)
        for end in (-6, 6):
            line(points, cx + end * px, cy + end * py, cx + end * px - 2 * dx, cy + end * py - 2 * dy)
    return {(x, y) for x, y in points if 0 <= x < SIZE and 0 <= y < SIZE}


def eyedropper():
    points = set()
    tip_x, tip_y = EYEDROPPER_TIP
    # The tube up and right from the tip: one pixel at the tip, then three wide.
    for n in range(21):
        x, y = tip_x + n, tip_y - n
        points.add((x, y))
        if n >= 3:
            points.update({(x + 1, y), (x, y - 1)})
    # The collar across the tube where it meets the bulb.
    line(points, 16, 11, 20, 15)
    line(points, 17, 11, 21, 15)
    # The bulb: a disc at the top right.
    for x in range(SIZE):
        for y in range(SIZE):
            if (x - 24) ** 2 + (y - 7) ** 2 <= 20:
                points.add((x, y))
    return {(x, y) for x, y in points if 0 <= x < SIZE and 0 <= y < SIZE}


def outline(black):
    white = set()
    for x, y in black:
        for ox in (-1, 0, 1):
            for oy in (-1, 0, 1):
                p = (x + ox, y + oy)
                if p not in black and 0 <= p[0] < SIZE and 0 <= p[1] < SIZE:
                    white.add(p)
    return white


def rows(bits):
    """Bottom-up rows of 32 one-bit pixels, most significant bit first."""
    data = b""
    for y in reversed(range(SIZE)):
        word = 0
        for x in range(SIZE):
            if bits(x, y):
                word |= 1 << (31 - x)
        data += struct.pack(">I", word)
    return data


def cursor(black, hot_x, hot_y):
    white = outline(black)
    xor = rows(lambda x, y: (x, y) in white)
    mask = rows(lambda x, y: (x, y) not in black and (x, y) not in white)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot_x, hot_y, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    import pathlib
    folder = pathlib.Path(__file__).resolve().parent
    for resource, (dx, dy) in sorted(HANDLES.items()):
        (folder / f"crop{resource}.cur").write_bytes(cursor(shape(dx, dy), CENTRE, CENTRE))
    (folder / f"eyedropper{EYEDROPPER}.cur").write_bytes(cursor(eyedropper(), *EYEDROPPER_TIP))
