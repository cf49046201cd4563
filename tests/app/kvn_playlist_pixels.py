"""Pixel reader of the Playlist tab outside test.

Usage:
  kvn_playlist_pixels.py patch <rgb file> <width> <height> <r> <g> <b>
      The bounding box "x1 y1 x2 y2" of the largest patch of the colour
      (within 3 per channel), or nothing when there is none.
  kvn_playlist_pixels.py changed <rgb file> <other rgb file> <width> <height> <x1> <y1> <x2> <y2>
      The bounding box "x1 y1 x2 y2" of the pixels inside (x1, y1) .. (x2, y2)
      that differ between the two pictures, or nothing.

The rgb files hold 8-bit RGB rows from the top (ImageMagick's rgb: format).
"""
import sys

TOLERANCE = 3
STEP = 2  # patches are searched on every second pixel of every second row


def load(path, width, height):
    data = open(path, "rb").read()
    if len(data) < width * height * 3:
        sys.exit("short picture")
    return data


def largest_patch(data, width, height, colour):
    cols, rows = width // STEP, height // STEP
    hit = bytearray(cols * rows)
    for r in range(rows):
        row = r * STEP * width
        for c in range(cols):
            i = (row + c * STEP) * 3
            if all(abs(data[i + k] - colour[k]) <= TOLERANCE for k in range(3)):
                hit[r * cols + c] = 1
    best, seen = None, bytearray(cols * rows)
    for start in range(cols * rows):
        if not hit[start] or seen[start]:
            continue
        stack, size = [start], 0
        seen[start] = 1
        x1, y1, x2, y2 = cols, rows, 0, 0
        while stack:
            p = stack.pop()
            size += 1
            c, r = p % cols, p // cols
            x1, y1, x2, y2 = min(x1, c), min(y1, r), max(x2, c), max(y2, r)
            for q in (p - 1 if c > 0 else -1, p + 1 if c + 1 < cols else -1, p - cols, p + cols):
                if 0 <= q < cols * rows and hit[q] and not seen[q]:
                    seen[q] = 1
                    stack.append(q)
        if best is None or size > best[0]:
            best = (size * STEP * STEP, x1 * STEP, y1 * STEP, x2 * STEP, y2 * STEP)
    return best


def changed(a, b, width, height, left, top, right, bottom):
    x1, y1, x2, y2 = width, height, -1, -1
    for y in range(max(top, 0), min(bottom, height)):
        for x in range(max(left, 0), min(right, width)):
            i = (y * width + x) * 3
            if any(abs(a[i + c] - b[i + c]) > TOLERANCE for c in range(3)):
                x1, y1, x2, y2 = min(x1, x), min(y1, y), max(x2, x), max(y2, y)
    return None if x2 < 0 else (x1, y1, x2, y2)


def main():
    if sys.argv[1] == "patch":
        width, height = int(sys.argv[3]), int(sys.argv[4])
        colour = tuple(int(v) for v in sys.argv[5:8])
        best = largest_patch(load(sys.argv[2], width, height), width, height, colour)
        if best and best[0] >= 100:
            print(*best[1:])
    elif sys.argv[1] == "changed":
        width, height = int(sys.argv[4]), int(sys.argv[5])
        box = changed(load(sys.argv[2], width, height), load(sys.argv[3], width, height), width, height,
                      *(int(v) for v in sys.argv[6:10]))
        if box:
            print(*box)
    else:
        sys.exit("unknown command " + sys.argv[1])


if __name__ == "__main__":
    main()
