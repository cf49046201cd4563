"""Pixel reader of the Capture tab's outside test.

Usage:
  kvn_compression_pixels.py red_button <rgb file> <width> <height> <fx> <fy>
      The bounding box of the progress rows' red button colour (0.6, 0, 0,
      brighter while hovered) inside the part of the picture left of fx and
      above fy (fractions of its width and height), printed as
      "x1 y1 x2 y2" (pixels from the image's top left); nothing and status 1
      when there is none.

The rgb file holds 8-bit RGB rows from the top (ImageMagick's rgb: format).
"""
import sys


def is_button_red(r, g, b):
    return 140 <= r <= 190 and g <= 40 and b <= 40


def red_button(path, width, height, fx, fy):
    data = open(path, "rb").read()
    if len(data) < width * height * 3:
        sys.exit("short picture")
    x_end = int(width * fx)
    y_end = int(height * fy)
    box = None
    for y in range(y_end):
        row = y * width * 3
        for x in range(x_end):
            i = row + x * 3
            if not is_button_red(data[i], data[i + 1], data[i + 2]):
                continue
            if box is None:
                box = [x, y, x, y]
            else:
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
    if box is None:
        sys.exit(1)
    print(*box)


def main(argv):
    if len(argv) == 7 and argv[1] == "red_button":
        red_button(argv[2], int(argv[3]), int(argv[4]), float(argv[5]), float(argv[6]))
        return
    sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
