"""Reads pictures of the display for kvn_tracks_layers_outside_test.sh.

    kvn_tracks_layers_pixels.py <command> [arguments]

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
"""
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


def matching(path, x0, y0, x1, y1, r, g, b):
    width, height, data = rgb(path)
    for y in range(max(y0, 0), min(y1, height)):
        for x in range(max(x0, 0), min(x1, width)):
            at = (y * width + x) * 3
            if all(abs(data[at + c] - v) <= 24 for c, v in enumerate((r, g, b))):
                yield x, y


def count(path, *box_and_colour):
    print(sum(1 for _ in matching(path, *box_and_colour)))


def bounds(path, *box_and_colour):
    points = list(matching(path, *box_and_colour))
    if not points:
        print("none")
        return
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    print(min(xs), min(ys), max(xs) + 1, max(ys) + 1)


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "halves":
        halves(sys.argv[2])
    elif command == "count":
        count(sys.argv[2], *(int(v) for v in sys.argv[3:10]))
    elif command == "box":
        bounds(sys.argv[2], *(int(v) for v in sys.argv[3:10]))
    else:
        sys.exit("unknown command " + command)
