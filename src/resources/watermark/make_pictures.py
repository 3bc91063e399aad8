#!/usr/bin/env python3
"""Draws the studio's watermark in its five sizes as 32-bit PNG files and prints
each file's FNV-1 fingerprint (the fingerprint the watermark filter checks).

The mark: a rounded dark plate, a lens ring and three level bars in white, with
soft (partly transparent) edges. Run it again only when the artwork changes."""
import math
import struct
import sys
import zlib

SIZES = {158: (181, 48), 162: (140, 39), 161: (139, 39), 160: (118, 34), 159: (99, 28)}


def coverage(distance):
    """Anti-aliased coverage of a pixel whose centre lies 'distance' inside an edge."""
    return max(0.0, min(1.0, distance + 0.5))


def rounded_rect_inside(x, y, w, h, r):
    cx = min(max(x, r), w - r)
    cy = min(max(y, r), h - r)
    return r - math.hypot(x - cx, y - cy)


def draw(w, h):
    pixels = []
    radius = h * 0.3
    ring_cx, ring_cy = h * 0.55, h / 2
    ring_r, ring_t = h * 0.3, max(1.5, h * 0.08)
    for j in range(h):
        row = []
        for i in range(w):
            x, y = i + 0.5, j + 0.5
            plate = coverage(rounded_rect_inside(x, y, w, h, radius))
            # Plate: dark blue, 60 percent opaque, a gentle vertical gradient.
            shade = 1.0 - 0.35 * (y / h)
            r, g, b, a = 20 * shade, 40 * shade, 90 * shade, 0.6 * plate
            # White marks: the lens ring and three bars of rising height.
            mark = coverage(ring_t / 2 - abs(math.hypot(x - ring_cx, y - ring_cy) - ring_r))
            mark = max(mark, coverage(ring_r * 0.35 - math.hypot(x - ring_cx, y - ring_cy)))
            bar_w = max(2.0, h * 0.12)
            left = h * 1.1
            for k in range(3):
                bx0 = left + k * bar_w * 1.8
                top = h * (0.7 - 0.18 * k)
                inside = min(x - bx0, bx0 + bar_w - x, y - top, h * 0.8 - y)
                mark = max(mark, coverage(inside))
            # A thin underline across the rest of the plate.
            line_y = h * 0.8
            ul = min(x - left, w - h * 0.4 - x, 1.0 - abs(y - line_y))
            mark = max(mark, coverage(ul) * 0.8)
            mark *= plate
            r = r * (1 - mark) + 255 * mark
            g = g * (1 - mark) + 255 * mark
            b = b * (1 - mark) + 255 * mark
            a = a * (1 - mark) + 1.0 * mark
            row.append((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))
        pixels.append(row)
    return pixels


def png(w, h, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def fnv1(data):
    value = 0x811C9DC5
    for byte in data:
        value = ((value * 16777619) & 0xFFFFFFFF) ^ byte
    return value


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for resource, (w, h) in SIZES.items():
        data = png(w, h, draw(w, h))
        with open(f"{folder}/watermark{resource}.png", "wb") as out:
            out.write(data)
        print(f"{resource} {w}x{h} 0x{fnv1(data):08X}")
