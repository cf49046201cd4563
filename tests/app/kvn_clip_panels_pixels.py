"""Reads the output window of kvn_clip_panels_outside_test.sh from pictures
of the display and compares it with a movie's frames.

    kvn_clip_panels_pixels.py <command> [arguments]

Commands:

  distance A.png B.png       the mean difference (0 to 255) of the two
                             pictures' colour channels, both reduced to
                             80 x 60
  match FRAMES PICTURE N     FRAMES holds a movie's frames as 80 x 60 RGB
                             bytes (reduced as the pictures are); prints
                             "i d j e":
                             the closest frame i of all and its difference
                             d, the closest frame j of the first N and its
                             difference e
  colour PICTURE             the mean colour "r g b" of the picture's middle
                             half
  wire PICTURE X0 Y0 X1 Y1   the number of pixels of the routing's wire
                             colour (ImGui's check mark blue) in that box of
                             the picture
"""
import subprocess
import sys

WIDTH, HEIGHT = 80, 60


def reduced(path):
    return subprocess.run(["convert", path, "-filter", "Box", "-resize", "%dx%d!" % (WIDTH, HEIGHT),
                           "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout


def rgb(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True)
    width, height = (int(v) for v in size.stdout.split())
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return width, height, data


def difference(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)


def main():
    command = sys.argv[1]
    if command == "distance":
        print("%.2f" % difference(reduced(sys.argv[2]), reduced(sys.argv[3])))
        return 0
    if command == "match":
        data = open(sys.argv[2], "rb").read()
        size = WIDTH * HEIGHT * 3
        frames = [data[i * size:(i + 1) * size] for i in range(len(data) // size)]
        seen = reduced(sys.argv[3])
        first = int(sys.argv[4])
        scores = [difference(seen, frame) for frame in frames]
        best = min(range(len(scores)), key=scores.__getitem__)
        best_first = min(range(min(first, len(scores))), key=scores.__getitem__)
        print("%d %.2f %d %.2f" % (best, scores[best], best_first, scores[best_first]))
        return 0
    if command == "colour":
        width, height, data = rgb(sys.argv[2])
        sums, count = [0, 0, 0], 0
        for y in range(height // 4, 3 * height // 4):
            for x in range(width // 4, 3 * width // 4, 2):
                at = (y * width + x) * 3
                for c in range(3):
                    sums[c] += data[at + c]
                count += 1
        print("%d %d %d" % tuple(s // count for s in sums))
        return 0
    if command == "wire":
        width, height, data = rgb(sys.argv[2])
        x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
        count = 0
        for y in range(max(y0, 0), min(y1, height)):
            for x in range(max(x0, 0), min(x1, width)):
                r, g, b = data[(y * width + x) * 3:(y * width + x) * 3 + 3]
                if r < 110 and 110 <= g <= 190 and b > 200:
                    count += 1
        print(count)
        return 0
    print("unknown command " + command, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
