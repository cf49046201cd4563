#!/usr/bin/env python3
"""Draws the splash picture: a 24-bit Windows BMP, 640 x 480. Pure black is
see-through when the splash shows it; the panel is a dark grey with a light
band, and the program draws its name and version onto it at run time."""
import struct
import sys

WIDTH, HEIGHT = 640, 480
RADIUS = 36


def inside_panel(x, y):
    # A rectangle with rounded corners, the rest pure black.
    cx = min(max(x, RADIUS), WIDTH - 1 - RADIUS)
    cy = min(max(y, RADIUS), HEIGHT - 1 - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS**2


def pixel(x, y):
    if not inside_panel(x, y):
        return (0, 0, 0)
    if 300 <= y < 306 and 120 <= x < 520:
        return (90, 160, 210)  # a band above the texts
    shade = 28 + (y * 20) // HEIGHT
    return (shade, shade, shade + 4)


def main(path):
    row_bytes = (WIDTH * 3 + 3) & ~3
    image = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        image += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + image)


if __name__ == "__main__":
    main(sys.argv[1])
