#!/usr/bin/env python3
"""Draws KVN's loudspeaker picture: an 800 x 600 RGBA PNG.

A white loudspeaker (a box and its cone) with three sound waves beside it,
on a transparent ground. Media with sound and no picture show it. The
output is the same bytes on every run.

Usage: make_speaker_picture.py OUTPUT.png
"""
import math
import sys

from make_default_skin import encode_png

WIDTH = 800
HEIGHT = 600
MIDDLE = HEIGHT / 2

BOX = (60, 210, 90)  # left, right, half height
CONE_END = (400, 250)  # right edge, half height there
WAVE_CENTRE = 360
WAVES = [(140, 180), (240, 280), (340, 380)]  # inner and outer radius
WAVE_HALF_ANGLE = math.radians(50)

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def in_speaker(x, y):
    left, right, half = BOX
    dy = abs(y - MIDDLE)
    if left <= x <= right:
        return dy <= half
    end, end_half = CONE_END
    if right < x <= end:
        return dy <= half + (x - right) * (end_half - half) / (end - right)
    return False


def in_wave(x, y):
    dx, dy = x - WAVE_CENTRE, y - MIDDLE
    if dx <= 0 or abs(math.atan2(dy, dx)) > WAVE_HALF_ANGLE:
        return False
    r = math.hypot(dx, dy)
    return any(inner <= r <= outer for inner, outer in WAVES)


def pixel(x, y):
    cx, cy = x + 0.5, y + 0.5
    return WHITE if in_speaker(cx, cy) or in_wave(cx, cy) else CLEAR


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rows = [[pixel(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]
    with open(sys.argv[1], "wb") as out:
        out.write(encode_png(rows))


if __name__ == "__main__":
    main()
