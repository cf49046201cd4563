#!/usr/bin/env python3
"""Draws KVN's default skin picture: a 512 x 512 RGBA PNG.

Every skin element is an opaque face of its own colour, framed by a darker
line and carrying its symbol in the middle; everything else is transparent.
Rows are counted from the bottom row of the file, as the program uploads
them. The output is the same bytes on every run.

Usage: make_default_skin.py OUTPUT.png
"""
import struct
import sys
import zlib

SIZE = 512

# name, x1, x2, y1, y2 (pixels, y = 0 is the bottom row), face colour, symbol.
ELEMENTS = [
    ("scroll_left", 50, 83, 0, 17, (200, 40, 40), "left"),
    ("scroll_right", 50, 83, 17, 34, (40, 200, 40), "right"),
    ("scroll_bottom", 15, 32, 0, 33, (40, 40, 200), "down"),
    ("scroll_top", 32, 50, 0, 33, (200, 200, 40), "up"),
    ("pivot_handle", 0, 15, 0, 15, (200, 40, 200), "dot"),
    ("zoompan_face", 84, 114, 0, 15, (40, 200, 200), "cross"),
    ("choice", 308, 371, 0, 64, (240, 140, 20), "down"),
    ("layer_choice", 370, 434, 0, 64, (120, 60, 220), "down"),
    ("zoom_slider_button", 443, 512, 64, 119, (20, 120, 60), "bar"),
]


def symbol_covers(symbol, u, v):
    """Whether the symbol covers the point (u, v) of the face's middle half,
    both in 0..1 with v upwards."""
    if symbol == "left":
        return abs(v - 0.5) <= u / 2
    if symbol == "right":
        return abs(v - 0.5) <= (1 - u) / 2
    if symbol == "up":
        return abs(u - 0.5) <= (1 - v) / 2
    if symbol == "down":
        return abs(u - 0.5) <= v / 2
    if symbol == "dot":
        return (u - 0.5) ** 2 + (v - 0.5) ** 2 <= 0.25
    if symbol == "cross":
        return abs(u - 0.5) <= 0.15 or abs(v - 0.5) <= 0.15
    if symbol == "bar":
        return abs(u - 0.5) <= 0.2
    raise ValueError(symbol)


def draw(pixels, element):
    _, x1, x2, y1, y2, face, symbol = element
    dark = tuple(c // 2 for c in face)
    w, h = x2 - x1, y2 - y1
    for y in range(y1, y2):
        for x in range(x1, x2):
            colour = face
            if x in (x1, x2 - 1) or y in (y1, y2 - 1):
                colour = dark
            else:
                u = ((x + 0.5 - x1) / w - 0.25) * 2
                v = ((y + 0.5 - y1) / h - 0.25) * 2
                if 0 <= u <= 1 and 0 <= v <= 1 and symbol_covers(symbol, u, v):
                    colour = dark
            row = SIZE - 1 - y  # the file's rows run top to bottom
            pixels[row][x] = colour + (255,)


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def encode_png(pixels):
    """RGBA rows, top row first, as PNG bytes."""
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    for element in ELEMENTS:
        draw(pixels, element)
    with open(sys.argv[1], "wb") as out:
        out.write(encode_png(pixels))


if __name__ == "__main__":
    main()
