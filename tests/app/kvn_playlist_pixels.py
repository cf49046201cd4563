"""Pixel reader of the Playlist tab outside test.

Usage:
  kvn_playlist_pixels.py patch <rgb file> <width> <height> <r> <g> <b>
      The bounding box "x1 y1 x2 y2" of the largest patch of the colour
      (within 3 per channel), or nothing when there is none.
  kvn_playlist_pixels.py changed <rgb file> <other rgb file> <width> <height> <x1> <y1> <x2> <y2>
      The bounding box "x1 y1 x2 y2" of the pixels inside (x1, y1) .. (x2, y2)
      that differ between the two pictures (by any amount), or nothing.

  kvn_playlist_pixels.py serve
      Reads such commands (without the program name), one a line, from
      standard input and answers each with one line (empty for nothing):
      the test starts Python once.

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


def colour_mask(data, width, height, colour):
    """One byte per pixel, 1 where every channel is within the tolerance.
    The work is done by bytes.translate and big-integer AND (C loops)."""
    size = width * height
    result = None
    for k in range(3):
        table = bytes(1 if abs(v - colour[k]) <= TOLERANCE else 0 for v in range(256))
        channel = int.from_bytes(data[k:size * 3:3].translate(table), "big")
        result = channel if result is None else result & channel
    return result.to_bytes(size, "big")


def largest_patch(data, width, height, colour):
    mask = colour_mask(data, width, height, colour)
    cols, rows = (width + STEP - 1) // STEP, (height + STEP - 1) // STEP
    hit = bytearray()
    for r in range(rows):
        hit += mask[r * STEP * width:(r * STEP + 1) * width:STEP]
    best, seen = None, bytearray(cols * rows)
    start = hit.find(1)
    while start >= 0:
        if not seen[start]:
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
        start = hit.find(1, start + 1)
    return best


def first_difference(a, b):
    """The first index where the equal-length byte strings differ (they do)."""
    lo, hi = 0, len(a)
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if a[lo:mid] != b[lo:mid]:
            hi = mid
        else:
            lo = mid
    return lo


def changed(a, b, width, height, left, top, right, bottom):
    """Pictures of the same program drawn twice are equal byte for byte where
    nothing changed, so whole rows are compared at once."""
    left, right = max(left, 0), min(right, width)
    x1, y1, x2, y2 = width, height, -1, -1
    if right <= left:
        return None
    for y in range(max(top, 0), min(bottom, height)):
        row = (y * width + left) * 3, (y * width + right) * 3
        ra, rb = a[row[0]:row[1]], b[row[0]:row[1]]
        if ra == rb:
            continue
        first = left + first_difference(ra, rb) // 3
        last = right - 1 - first_difference(ra[::-1], rb[::-1]) // 3
        x1, y1, x2, y2 = min(x1, first), min(y1, y), max(x2, last), max(y2, y)
    return None if x2 < 0 else (x1, y1, x2, y2)


def run(words):
    """One command's answer: a box as text, or empty text."""
    if words[0] == "patch":
        width, height = int(words[2]), int(words[3])
        colour = tuple(int(v) for v in words[4:7])
        best = largest_patch(load(words[1], width, height), width, height, colour)
        return " ".join(str(v) for v in best[1:]) if best and best[0] >= 100 else ""
    if words[0] == "changed":
        width, height = int(words[3]), int(words[4])
        box = changed(load(words[1], width, height), load(words[2], width, height), width, height,
                      *(int(v) for v in words[5:9]))
        return " ".join(str(v) for v in box) if box else ""
    sys.exit("unknown command " + words[0])


def main():
    if sys.argv[1] == "serve":
        # Commands, one a line, on standard input; one answer line each.
        for line in sys.stdin:
            if line.strip():
                print(run(line.split()), flush=True)
        return
    answer = run(sys.argv[1:])
    if answer:
        print(answer)


if __name__ == "__main__":
    main()
