#!/usr/bin/env python3
"""Draws the two raster pictures of the keystone editor's 3D preview.

Raster_White.png: a white 1920 x 1080 ground with a black grid of 2-pixel
lines every 120 pixels and a frame around the edge; Raster_Black.png the
same in black and white swapped. The 3D element's lit preview shows one of
them on its model. The output is the same bytes on every run.

Usage: make_keystone_rasters.py OUTPUT_FOLDER
"""
import os
import struct
import sys
import zlib

from make_default_skin import png_chunk

WIDTH = 1920
HEIGHT = 1080
SPACING = 120
LINE = 2


def on_line(position, size):
    return position % SPACING < LINE or position >= size - LINE


def encode_rgb_png(rows):
    """RGB rows (bytes), top row first, as PNG bytes."""
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def raster(ground, line):
    grid_row = b"".join(line if on_line(x, WIDTH) else ground for x in range(WIDTH))
    line_row = line * WIDTH
    return [line_row if on_line(y, HEIGHT) else grid_row for y in range(HEIGHT)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    white, black = b"\xff\xff\xff", b"\x00\x00\x00"
    for name, ground, line in (("Raster_White.png", white, black), ("Raster_Black.png", black, white)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(encode_rgb_png(raster(ground, line)))


if __name__ == "__main__":
    main()
