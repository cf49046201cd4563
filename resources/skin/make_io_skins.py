#!/usr/bin/env python3
"""Draws the device pictures of KVN's IO programming map ("Trigger" panel).

Writes, below OUTPUT (the program's skin/io folder), one PNG picture and one
XML key map per device:
  keyboard/Keyboardmap_DE   a German-layout keyboard (keys A: 0, B: key code)
  midi/Midimap_Standard     a controller with eight faders, knobs and buttons
                            on MIDI channel 1 (keys 0 / controller) and a
                            two-octave claviature (translated notes: 15 / note)
  dmx/dmxmap                a desk of 24 channel faders of universe 1
                            (keys 0 / channel)
Each "face" of the XML places a key on its picture: corners x1, y1, x2, y2 in
picture pixels with y counted from the bottom, the key pair keyA and keyB,
and optionally "claviature" ("white", "black") and "comment" (its name). The
output is the same bytes on every run.

Usage: make_io_skins.py OUTPUT_FOLDER
"""
import os
import sys
from xml.sax.saxutils import quoteattr

from make_default_skin import encode_png

BACKGROUND = (38, 38, 42, 255)
PANEL = (58, 58, 64, 255)
KEY = (92, 92, 100, 255)
SLOT = (20, 20, 22, 255)
KNOB = (120, 120, 130, 255)
WHITE_KEY = (232, 232, 228, 255)
BLACK_KEY = (16, 16, 16, 255)


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rows = [[BACKGROUND] * width for _ in range(height)]
        self.faces = []

    def fill(self, x1, y1, x2, y2, colour):
        """Fills the rectangle given with y from the bottom."""
        for y in range(max(0, y1), min(self.height, y2)):
            row = self.rows[self.height - 1 - y]
            for x in range(max(0, x1), min(self.width, x2)):
                row[x] = colour

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r):
            for x in range(cx - r, cx + r):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.fill(x, y, x + 1, y + 1, colour)

    def face(self, x1, y1, x2, y2, key_a, key_b, comment, claviature=None):
        self.faces.append((x1, y1, x2, y2, key_a, key_b, comment, claviature))

    def write(self, folder, name, iotype):
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(encode_png(self.rows))
        lines = ['<?xml version="1.0" encoding="UTF-8" standalone="no" ?>',
                 '<map iotype="%s">' % iotype]
        for x1, y1, x2, y2, key_a, key_b, comment, claviature in self.faces:
            extra = ' claviature="%s"' % claviature if claviature else ""
            lines.append('  <face x1="%d" y1="%d" x2="%d" y2="%d" keyA="%d" keyB="%d"%s comment=%s/>'
                         % (x1, y1, x2, y2, key_a, key_b, extra, quoteattr(comment)))
        lines.append("</map>")
        with open(os.path.join(folder, name + ".xml"), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


def keyboard(folder):
    picture = Picture(760, 330)
    size, gap = 52, 8
    rows = ["1234567890", "QWERTZUIOP", "ASDFGHJKL", "YXCVBNM"]
    for r, keys in enumerate(rows):
        y1 = 330 - 20 - (r + 1) * (size + gap)
        for k, key in enumerate(keys):
            x1 = 40 + r * 20 + k * (size + gap)
            picture.fill(x1, y1, x1 + size, y1 + size, KEY)
            picture.face(x1, y1, x1 + size, y1 + size, 0, ord(key), key)
    x1, y1 = 40 + 3 * 20 + 2 * (size + gap), 12
    picture.fill(x1, y1, x1 + 5 * (size + gap) - gap, y1 + 30, KEY)
    picture.face(x1, y1, x1 + 5 * (size + gap) - gap, y1 + 30, 0, 32, "Space")
    picture.write(os.path.join(folder, "keyboard"), "Keyboardmap_DE", "keyboard")


def midi(folder):
    picture = Picture(900, 460)
    picture.fill(10, 130, 890, 450, PANEL)
    for i in range(8):
        x = 40 + i * 105
        # Fader: 30 wide, 150 high (width x 4 < height).
        picture.fill(x + 12, 150, x + 18, 300, SLOT)
        picture.face(x, 150, x + 30, 300, 0, i, "Fader %d" % (i + 1))
        # Knob: as high as wide.
        picture.disc(x + 15, 360, 22, KNOB)
        picture.face(x - 10, 335, x + 40, 385, 0, 16 + i, "Knob %d" % (i + 1))
        # Button: wider than high.
        picture.fill(x - 10, 405, x + 40, 435, KEY)
        picture.face(x - 10, 405, x + 40, 435, 0, 32 + i, "Button %d" % (i + 1))
    # Two octaves from C3 (note 48): white keys, then the black ones above.
    white_notes = [0, 2, 4, 5, 7, 9, 11]
    width, left = 58, 44
    for octave in range(2):
        for k, step in enumerate(white_notes):
            x1 = left + (octave * 7 + k) * width
            picture.fill(x1 + 1, 10, x1 + width - 1, 120, WHITE_KEY)
            picture.face(x1 + 1, 10, x1 + width - 1, 120, 15, 48 + octave * 12 + step,
                         "Note %d" % (48 + octave * 12 + step), "white")
    for octave in range(2):
        for k, step in enumerate(white_notes):
            if step in (4, 11):
                continue
            x1 = left + (octave * 7 + k) * width + width - 17
            picture.fill(x1, 50, x1 + 34, 120, BLACK_KEY)
            picture.face(x1, 50, x1 + 34, 120, 15, 48 + octave * 12 + step + 1,
                         "Note %d" % (48 + octave * 12 + step + 1), "black")
    picture.write(os.path.join(folder, "midi"), "Midimap_Standard", "midi")


def dmx(folder):
    picture = Picture(840, 240)
    picture.fill(10, 10, 830, 230, PANEL)
    for channel in range(1, 25):
        x1 = 20 + (channel - 1) * 34
        picture.fill(x1 + 12, 30, x1 + 16, 210, SLOT)
        picture.face(x1, 30, x1 + 28, 210, 0, channel, "Channel %d" % channel)
    picture.write(os.path.join(folder, "dmx"), "dmxmap", "dmx")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    keyboard(sys.argv[1])
    midi(sys.argv[1])
    dmx(sys.argv[1])


if __name__ == "__main__":
    main()
