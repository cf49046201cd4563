"""Pixel check of the edge blending outside tests.

Usage:
  kvn_edge_blend_pixels.py <case> <rgb file> <width> <height> <tolerance>

The window's middle row against the case, for a 2 x 1 grid with an overlap
of 10 %: soft-edge strips over 0.45..0.5 and 0.5..0.55 of the width.
  blended: white outside the strips; across each strip 255 (1 - t) and
           255 t, t from the strip's inner edge, taken at the pixel's
           centre; the columns at equal fractions across the two strips
           add up to 255.
  black:   38 (the black levels' lift) outside the strips, 0 in them.
What was seen is printed; the exit status says whether it matched.
The rgb file holds 8-bit RGB rows from the top (ImageMagick's rgb: format).
"""
import sys

case, window = sys.argv[1], open(sys.argv[2], "rb").read()
width, height, tolerance = (int(a) for a in sys.argv[3:6])


def grey(x):
    """The brightest channel of column x of the middle row."""
    i = ((height // 2) * width + x) * 3
    return max(window[i:i + 3] or [999])


def column(fx):
    """The column at fraction fx and the fraction of its centre."""
    x = int(fx * width)
    return x, (x + 0.5) / width


fractions = (0.15, 0.3, 0.5, 0.7, 0.85)
checks = []
if case == "blended":
    checks += [(fx, grey(column(fx)[0]), 255) for fx in (0.1, 0.3, 0.7, 0.9)]
    for f in fractions:
        left, left_at = column(0.45 + 0.05 * f)
        right, right_at = column(0.5 + 0.05 * f)
        want_left = 255 * (1 - (left_at - 0.45) / 0.05)
        want_right = 255 * (right_at - 0.5) / 0.05
        checks += [(left_at, grey(left), want_left), (right_at, grey(right), want_right),
                   (f, grey(left) + grey(right), want_left + want_right)]
else:
    checks += [(fx, grey(column(fx)[0]), 38) for fx in (0.1, 0.3, 0.42, 0.58, 0.7, 0.9)]
    checks += [(0.45 + 0.1 * f, grey(column(0.45 + 0.1 * f)[0]), 0) for f in fractions]
ok = True
for fx, got, want in checks:
    print(f"{fx:.3f}: {got} want {want:.0f}", end="; ")
    ok = ok and abs(got - want) <= tolerance
sys.exit(0 if ok else 1)
