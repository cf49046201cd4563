"""Reads the Live Editor's cards and the output window from pictures of the
display, for kvn_live_editor_outside_test.sh.

    kvn_live_editor_pixels.py <command> <picture> <left> <top> [arguments]

<picture> is a PNG read from the display whose top left pixel lies at
(<left>, <top>) on the display; every place in and out is a place on the
display. Commands:

  canvas                     the box "x0 y0 x1 y1" (x1, y1 past the end) of
                             the Live Editor's window border (rows and
                             columns of at least 50 pixels of it; below
                             the audio analyzer's window), or "none" and
                             status 1
  red                        the box of the movie's red picture (rows and
                             columns of at least 8 red pixels), or "none"
  card X Y ZOOM              whether a card whose top left corner is at
                             (X, Y) at that zoom shows the 4:3 movie where
                             its preview fits it (each edge within 3 pixels);
                             prints what it saw; status 1 when not
  sized ZOOM                 whether the red picture has the size of a
                             card's at that zoom (within 3 pixels); status 1
                             when not
  locate ZOOM                the top left corner "X Y" of the card at that
                             zoom whose red picture the display shows
  outline X Y ZOOM           "red" when the card's outline at (X, Y) is the
                             selected layer's dark red, else "plain"
  grey X Y ZOOM              status 0 when the card's transport area at
                             (X, Y) is the card's grey (lighter than the
                             canvas), 1 when not; prints the pixels seen
  menu X Y                   status 0 when the canvas's menu, opened at
                             (X, Y), shows its first row there: white text
                             on the popup's near black; prints the counts
  centre                     the colour "r g b" of the picture's middle

A card at zoom z (DPI scale 1) is 300 z square with a transport row 110 z
high at its bottom; its preview box, 2 pixels inside its top left corner,
is (300 z - 4) x (190 z - 2) and shows the picture at 0.9 of the box along
the fitting side, centred.
"""
import subprocess
import sys

MOVIE_ASPECT = 160 / 120
TOLERANCE = 3


def read_picture(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True)
    width, height = (int(v) for v in size.stdout.split())
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return width, height, rgb


def mask(rgb, red, green, blue):
    """One byte per pixel, 1 where each channel lies in its (low, high)."""
    def channel(offset, limits):
        table = bytes(1 if limits[0] <= v <= limits[1] else 0 for v in range(256))
        return int.from_bytes(rgb[offset::3].translate(table), "big")

    count = len(rgb) // 3
    return (channel(0, red) & channel(1, green) & channel(2, blue)).to_bytes(count, "big")


def box(bits, width, height, least):
    """The box of the rows and columns with at least `least` set pixels."""
    rows = [y for y in range(height) if bits.count(1, y * width, (y + 1) * width) >= least]
    if not rows:
        return None
    columns = [0] * width
    for y in range(rows[0], rows[-1] + 1):
        line = bits[y * width:(y + 1) * width]
        start = line.find(1)
        while start >= 0:
            columns[start] += 1
            start = line.find(1, start + 1)
    xs = [x for x in range(width) if columns[x] >= least]
    if not xs:
        return None
    return xs[0], rows[0], xs[-1] + 1, rows[-1] + 1


def lowest_window(bits, width, height, least):
    """The bits between the two rows of at least `least` set pixels that lie
    furthest apart one after the other: the Live Editor's window, also when
    the audio analyzer's window is docked above it with the same border."""
    rows = [y for y in range(height) if bits.count(1, y * width, (y + 1) * width) >= least]
    if len(rows) < 2:
        return bits
    top, bottom = max(zip(rows, rows[1:]), key=lambda pair: pair[1] - pair[0])
    kept = bytearray(len(bits))
    kept[top * width:(bottom + 1) * width] = bits[top * width:(bottom + 1) * width]
    return bytes(kept)


def left_of_right_group(bits, rgb, width, height):
    """The bits with every column from the right-hand panel group on cleared:
    that group starts where a row near the top holds a run of at least 100
    pixels of its tab strip's line colour (ImGui's active tab blue)."""
    line = mask(rgb, (45, 57), (99, 111), (167, 179))
    start = None
    for y in range(min(height, 120)):
        row = line[y * width:(y + 1) * width]
        at = row.find(bytes(100 * [1]))
        if at >= 0 and (start is None or at < start):
            start = at
    if start is None:
        return bits
    keep = max(start - 3, 0)
    cut = bytearray(bits)
    for y in range(height):
        cut[y * width + keep:(y + 1) * width] = bytes(width - keep)
    return bytes(cut)


def movie_red(rgb):
    return mask(rgb, (200, 255), (0, 60), (0, 60))


def expected_red(x, y, zoom):
    box_w = 300 * zoom - 4
    box_h = 190 * zoom - 2
    ratio = MOVIE_ASPECT / (box_w / box_h)
    w, v = (0.9 * ratio, 0.9) if ratio <= 1 else (0.9, 0.9 / ratio)
    x0 = x + 2 + box_w * (1 - w) / 2
    y0 = y + 2 + box_h * (1 - v) / 2
    return x0, y0, x0 + box_w * w, y0 + box_h * v


def pixel(rgb, width, x, y):
    return tuple(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3])


def main():
    command, path, left, top = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    args = [float(a) for a in sys.argv[5:]]
    width, height, rgb = read_picture(path)

    def on_display(found):
        return None if found is None else (found[0] + left, found[1] + top, found[2] + left, found[3] + top)

    if command == "canvas":
        # ImGui's window border over the Live Editor's grey.
        # The right-hand panels' windows have the same border: left of them.
        border = left_of_right_group(mask(rgb, (72, 76), (72, 76), (81, 85)), rgb, width, height)
        found = on_display(box(lowest_window(border, width, height, 50), width, height, 50))
        print("none" if found is None else "%d %d %d %d" % found)
        return 1 if found is None else 0
    if command == "red":
        found = on_display(box(movie_red(rgb), width, height, 8))
        print("none" if found is None else "%d %d %d %d" % found)
        return 0
    if command == "card":
        x, y, zoom = args
        want = expected_red(x, y, zoom)
        found = on_display(box(movie_red(rgb), width, height, 8))
        print("red picture %s, expected %s" % (found, tuple(round(v, 1) for v in want)))
        if found is None:
            return 1
        return 0 if all(abs(f - w) <= TOLERANCE for f, w in zip(found, want)) else 1
    if command == "sized":
        (zoom,) = args
        want = expected_red(0, 0, zoom)
        found = box(movie_red(rgb), width, height, 8)
        print("red picture %s, expected %.1f x %.1f" % (on_display(found), want[2] - want[0], want[3] - want[1]))
        if found is None:
            return 1
        sizes = (found[2] - found[0] - (want[2] - want[0]), found[3] - found[1] - (want[3] - want[1]))
        return 0 if all(abs(d) <= TOLERANCE for d in sizes) else 1
    if command == "locate":
        (zoom,) = args
        found = on_display(box(movie_red(rgb), width, height, 8))
        if found is None:
            print("none")
            return 1
        at_origin = expected_red(0, 0, zoom)
        print("%.1f %.1f" % (found[0] - at_origin[0], found[1] - at_origin[1]))
        return 0
    if command == "outline":
        x, y, zoom = args
        # Along the card's left edge, in its transport row.
        row = int(round(y + 300 * zoom - 55 * zoom)) - top
        seen = [pixel(rgb, width, int(round(x)) - left + dx, row) for dx in range(-1, 3)]
        dark_red = any(120 <= r <= 190 and g <= 40 and b <= 40 for r, g, b in seen)
        print("red" if dark_red else "plain")
        return 0
    if command == "grey":
        x, y, zoom = args
        row = int(round(y + 300 * zoom - 55 * zoom)) - top
        spots = [int(round(x + 6)) - left, int(round(x + 300 * zoom - 7)) - left]
        seen = [pixel(rgb, width, column, row) for column in spots]
        print("card pixels %s" % seen)
        grey = all(max(p) - min(p) <= 8 and 45 <= p[0] <= 130 for p in seen)
        return 0 if grey else 1
    if command == "menu":
        x, y = (int(round(v)) for v in args)
        text = popup = 0
        for row in range(y + 4 - top, y + 30 - top):
            for column in range(x + 4 - left, x + 120 - left):
                if not (0 <= row < height and 0 <= column < width):
                    continue
                p = pixel(rgb, width, column, row)
                text += min(p) >= 240
                popup += max(p) <= 24
        print("white text %d, popup background %d pixels" % (text, popup))
        return 0 if text >= 30 and popup >= 200 else 1
    if command == "centre":
        print("%d %d %d" % pixel(rgb, width, width // 2, height // 2))
        return 0
    print("unknown command " + command, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
