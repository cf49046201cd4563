"""Pixel reader of the Keystone tab outside test.

Usage:
  kvn_keystone_tab_pixels.py square <rgb file> <width> <height>
      The mapping view's picture of the four-colour movie: the top left of
      the largest red patch and the bottom right of the largest yellow one
      (a patch reaches across grid lines a few pixels wide), followed to
      the picture's edges,
      printed as "x1 y1 x2 y2" (pixels from the image's top left).
  kvn_keystone_tab_pixels.py at <rgb file> <width> <height> <fx> <fy>
      The colour at the fractions (fx, fy) from the top left, as "r g b".
  kvn_keystone_tab_pixels.py serve
      Commands as above, one a line, on standard input; one answer line
      each (empty where square finds no picture).

The rgb file holds 8-bit RGB rows from the top (ImageMagick's rgb: format).
"""
import sys

RED = (200, 40, 40)
YELLOW = (230, 220, 70)
TOLERANCE = 40
STEP = 3  # patches are searched on every third pixel
# A patch goes on across a gap of up to one sample either way: the grid
# lines the Mapping View draws over the picture split it into cells, and
# the largest cell would stand for the whole patch.
BRIDGE = [(dr, dc) for dr in range(-2, 3) for dc in range(-2, 3) if (dr, dc) != (0, 0)]


def load(path, width, height):
    data = open(path, "rb").read()
    if len(data) < width * height * 3:
        sys.exit("short picture")
    return data


def near(data, width, x, y, colour):
    i = (y * width + x) * 3
    return all(abs(data[i + c] - colour[c]) <= TOLERANCE for c in range(3))


def largest_patch(data, width, height, colour):
    """Bounding box (x1, y1, x2, y2) of the largest patch of the colour."""
    cols, rows = width // STEP, height // STEP
    hit = bytearray(cols * rows)
    for r in range(rows):
        for c in range(cols):
            if near(data, width, c * STEP, r * STEP, colour):
                hit[r * cols + c] = 1
    best, best_box = 0, None
    seen = bytearray(cols * rows)
    for start in range(cols * rows):
        if not hit[start] or seen[start]:
            continue
        seen[start] = 1
        stack, count = [start], 0
        x1, y1, x2, y2 = cols, rows, 0, 0
        while stack:
            cell = stack.pop()
            count += 1
            r, c = divmod(cell, cols)
            x1, y1, x2, y2 = min(x1, c), min(y1, r), max(x2, c), max(y2, r)
            for dr, dc in BRIDGE:
                nr, nc = r + dr, c + dc
                if 0 <= nr < rows and 0 <= nc < cols:
                    n = nr * cols + nc
                    if hit[n] and not seen[n]:
                        seen[n] = 1
                        stack.append(n)
        if count > best:
            best, best_box = count, (x1 * STEP, y1 * STEP, x2 * STEP, y2 * STEP)
    return best_box


def lit(data, width, x, y):
    i = (y * width + x) * 3
    return data[i] + data[i + 1] + data[i + 2] > 60


def last_lit(data, width, x, y, dx, dy, limit_x, limit_y):
    """From (x, y) in steps of (dx, dy): the last lit pixel before the dark
    around the picture (or the picture's edge)."""
    while 0 <= x + dx < limit_x and 0 <= y + dy < limit_y and lit(data, width, x + dx, y + dy):
        x, y = x + dx, y + dy
    return x if dx else y


def picture_edges(data, width, height, red, yellow):
    """The picture's edges to the pixel: the patches' sampled boxes followed
    outwards through the middle of the red and the yellow patch to the
    dark around the picture (its border line and corner handles are lit)."""
    red_mid_x, red_mid_y = (red[0] + red[2]) // 2, (red[1] + red[3]) // 2
    yellow_mid_x, yellow_mid_y = (yellow[0] + yellow[2]) // 2, (yellow[1] + yellow[3]) // 2
    return (last_lit(data, width, red[0], red_mid_y, -1, 0, width, height),
            last_lit(data, width, red_mid_x, red[1], 0, -1, width, height),
            last_lit(data, width, yellow[2], yellow_mid_y, 1, 0, width, height),
            last_lit(data, width, yellow_mid_x, yellow[3], 0, 1, width, height))


def run(words):
    command, path = words[0], words[1]
    width, height = int(words[2]), int(words[3])
    data = load(path, width, height)
    if command == "square":
        red = largest_patch(data, width, height, RED)
        yellow = largest_patch(data, width, height, YELLOW)
        if not red or not yellow:
            return ""
        return " ".join(str(v) for v in picture_edges(data, width, height, red, yellow))
    elif command == "at":
        x = min(width - 1, int(float(words[4]) * width))
        y = min(height - 1, int(float(words[5]) * height))
        i = (y * width + x) * 3
        return "%d %d %d" % (data[i], data[i + 1], data[i + 2])
    sys.exit("unknown command " + command)


def main():
    if sys.argv[1] == "serve":
        # Commands, one a line, on standard input; one answer line each.
        for line in sys.stdin:
            if line.strip():
                print(run(line.split()), flush=True)
        return
    answer = run(sys.argv[1:])
    if not answer:
        sys.exit("no picture of the movie")
    print(answer)


main()
