"""Pixel reader of the Capture tab's outside test.

Usage:
  kvn_compression_pixels.py red_button <rgb file> <width> <height> <fx> <fy>
      The bounding box of the progress rows' red button colour (0.6, 0, 0,
      brighter while hovered) inside the part of the picture left of fx and
      above fy (fractions of its width and height), printed as
      "x1 y1 x2 y2" (pixels from the image's top left); nothing and status 1
      when there is none.

  kvn_compression_pixels.py tabs <rgb file> <width> <height> <fx>
      The editor's tab bar inside the part of the picture left of fx (a
      fraction of its width) and in its lowest quarter: the row with the
      most runs of the other tabs' grey (0.25), all about as wide, printed as
      "<count> <x> <y>": the number of grey tabs in that row and the centre
      of the rightmost one (pixels from the image's top left); nothing and
      status 1 when no row shows two.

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


def is_tab_grey(r, g, b):
    return 58 <= r <= 70 and 58 <= g <= 70 and 58 <= b <= 70


def tabs(path, width, height, fx):
    data = open(path, "rb").read()
    if len(data) < width * height * 3:
        sys.exit("short picture")
    x_end = int(width * fx)
    best = None
    for y in range(height * 3 // 4, height):
        row = y * width * 3
        runs = []
        start = None
        for x in range(x_end + 1):
            grey = x < x_end and is_tab_grey(*data[row + x * 3:row + x * 3 + 3])
            if grey and start is None:
                start = x
            elif not grey and start is not None:
                if x - start >= 20:
                    runs.append((start, x - 1))
                start = None
        if len(runs) < 2:
            continue
        # Tabs are as wide as each other; text or other fields are not.
        widths = sorted(b - a + 1 for a, b in runs)
        median = widths[len(widths) // 2]
        if widths[0] < median * 0.85 or widths[-1] > median * 1.15:
            continue
        score = (len(runs), sum(widths))
        if best is None or score > best[0]:
            best = (score, y, runs)
    if best is None:
        sys.exit(1)
    _, y, runs = best
    last = runs[-1]
    print(len(runs), (last[0] + last[1]) // 2, y)


def main(argv):
    if len(argv) == 6 and argv[1] == "tabs":
        tabs(argv[2], int(argv[3]), int(argv[4]), float(argv[5]))
        return
    if len(argv) == 7 and argv[1] == "red_button":
        red_button(argv[2], int(argv[3]), int(argv[4]), float(argv[5]), float(argv[6]))
        return
    sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
