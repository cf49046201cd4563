"""Reads pictures of the display for kvn_tracks_layers_outside_test.sh.

    kvn_tracks_layers_pixels.py <command> [arguments]
    kvn_tracks_layers_pixels.py serve

The second form reads commands from standard input, one a line, and
answers each on one line of standard output (lines joined by " | ").

Commands:

  halves PICTURE              the mean colours "r g b r g b" of the
                              picture's left and right halves (the middle
                              half of its height)
  count PICTURE X0 Y0 X1 Y1 R G B
                              the number of pixels in that box of the
                              picture within 24 of the colour in every
                              channel
  box PICTURE X0 Y0 X1 Y1 R G B
                              the box "x0 y0 x1 y1" of those pixels, or
                              "none"
  boxes PICTURE X0 Y0 X1 Y1 R G B WIDTH HEIGHT
                              the boxes "x0 y0 x1 y1" of the connected
                              patches of that colour (within 6 in every
                              channel) in that box of the picture that are
                              at least WIDTH x HEIGHT, one a line from the
                              top (then from the left)
  tabs PICTURE X0             the middles "x y" of the tabs of the topmost
                              row of at least three tabs right of X0 (ImGui's
                              tabs are blue, darker or lighter as they are
                              active, hovered or in an active window), one a
                              line from the left
"""
import contextlib
import io
import subprocess
import sys


def rgb(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True)
    width, height = (int(v) for v in size.stdout.split())
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return width, height, data


def mean(picture, x0, y0, x1, y1):
    width, _, data = picture
    sums = [0, 0, 0]
    n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            at = (y * width + x) * 3
            for c in range(3):
                sums[c] += data[at + c]
            n += 1
    return [round(s / max(n, 1)) for s in sums]


def halves(path):
    picture = rgb(path)
    width, height, _ = picture
    top, bottom = height // 4, 3 * height // 4
    left = mean(picture, width // 16, top, width * 7 // 16, bottom)
    right = mean(picture, width * 9 // 16, top, width * 15 // 16, bottom)
    print(*left, *right)


def mask(picture, colour, tolerance):
    """One byte a pixel, 1 where every channel is within the tolerance of
    the colour: the channels are looked up in tables whole (bytes.translate)
    and joined as big integers, which a loaded machine does in a moment."""
    width, height, data = picture
    joined = -1
    for channel, value in enumerate(colour):
        table = bytes(1 if abs(v - value) <= tolerance else 0 for v in range(256))
        joined &= int.from_bytes(data[channel::3].translate(table), "big")
    return joined.to_bytes(width * height, "big")


def clipped(picture, x0, y0, x1, y1):
    width, height, _ = picture
    return max(x0, 0), max(y0, 0), min(x1, width), min(y1, height)


def matching(path, x0, y0, x1, y1, r, g, b):
    """The rows of the box as (y, x0, hits), hits one byte a pixel."""
    picture = rgb(path)
    hits = mask(picture, (r, g, b), 24)
    width = picture[0]
    x0, y0, x1, y1 = clipped(picture, x0, y0, x1, y1)
    for y in range(y0, y1):
        yield y, x0, hits[y * width + x0:y * width + x1]


def count(path, *box_and_colour):
    print(sum(row.count(1) for _, _, row in matching(path, *box_and_colour)))


def bounds(path, *box_and_colour):
    xs, ys = [], []
    for y, x0, row in matching(path, *box_and_colour):
        first = row.find(1)
        if first >= 0:
            xs += [x0 + first, x0 + row.rfind(1)]
            ys.append(y)
    if not ys:
        print("none")
        return
    print(min(xs), min(ys), max(xs) + 1, max(ys) + 1)


def boxes(path, x0, y0, x1, y1, r, g, b, least_width, least_height):
    """Connected patches of pixels side by side."""
    picture = rgb(path)
    width = picture[0]
    x0, y0, x1, y1 = clipped(picture, x0, y0, x1, y1)
    cols, rows = max(x1 - x0, 0), max(y1 - y0, 0)
    whole = mask(picture, (r, g, b), 6)
    hit = bytearray(b"".join(whole[(y0 + row) * width + x0:(y0 + row) * width + x1] for row in range(rows)))
    found = []
    start = hit.find(1)
    while start >= 0:
        hit[start] = 0
        stack = [start]
        c1, r1, c2, r2 = cols, rows, 0, 0
        while stack:
            cell = stack.pop()
            row, col = divmod(cell, cols)
            c1, r1, c2, r2 = min(c1, col), min(r1, row), max(c2, col), max(r2, row)
            for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nr, nc = row + dr, col + dc
                if 0 <= nr < rows and 0 <= nc < cols and hit[nr * cols + nc]:
                    hit[nr * cols + nc] = 0
                    stack.append(nr * cols + nc)
        box = (x0 + c1, y0 + r1, x0 + c2 + 1, y0 + r2 + 1)
        if box[2] - box[0] >= least_width and box[3] - box[1] >= least_height:
            found.append(box)
        start = hit.find(1, start)
    for box in sorted(found, key=lambda box: (box[1], box[0])):
        print(*box)


def tab_blue(data, at):
    r, g, b = data[at], data[at + 1], data[at + 2]
    return b >= 90 and b - r >= 50 and b - g >= 30


def tabs(path, x0):
    """Tabs are runs of blue, their row the first above their labels."""
    width, height, data = rgb(path)
    for y in range(height // 2):
        runs = []
        for x in range(x0, width):
            if tab_blue(data, (y * width + x) * 3):
                if runs and x - runs[-1][1] <= 2:
                    runs[-1][1] = x
                else:
                    runs.append([x, x])
        runs = [run for run in runs if run[1] - run[0] >= 30]
        if len(runs) >= 3:
            for first, last in runs:
                print((first + last) // 2, y + 8)
            return


def run(words):
    command = words[0]
    if command == "halves":
        halves(words[1])
    elif command == "count":
        count(words[1], *(int(v) for v in words[2:9]))
    elif command == "box":
        bounds(words[1], *(int(v) for v in words[2:9]))
    elif command == "boxes":
        boxes(words[1], *(int(v) for v in words[2:11]))
    elif command == "tabs":
        tabs(words[1], int(words[2]))
    else:
        sys.exit("unknown command " + command)


def serve():
    """Commands, one a line, on standard input; each answer on one line,
    its lines joined by " | " (a test pays for starting Python once)."""
    for line in sys.stdin:
        if not line.strip():
            continue
        answer = io.StringIO()
        with contextlib.redirect_stdout(answer):
            run(line.split())
        print(" | ".join(answer.getvalue().splitlines()), flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        serve()
    else:
        run(sys.argv[1:])
