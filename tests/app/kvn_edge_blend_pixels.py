"""Pixel check of the edge blending outside tests.

Usage:
  kvn_edge_blend_pixels.py <case> <rgb file> <width> <height> <tolerance>
                           [<strip> [<overlap>]]

The window's middle row against the case, for a 2 x 1 grid whose soft-edge
strips lie over 0.5 - strip..0.5 and 0.5..0.5 + strip of the width (strip
0.05 unless given):
  blended: white outside the strips; across each strip 255 (1 - t) and
           255 t, t from the strip's inner edge, taken at the pixel's
           centre; the columns at equal fractions across the two strips
           add up to 255.
  black:   38 (the black levels' lift) outside the strips, 0 in them.
  summed:  the halves as two projectors laid over each other on their
           picture: with the overlap (0.1 unless given) the left half
           shows the texture 0..0.5 + overlap / 2 and the right half
           0.5 - overlap / 2..1, each over its whole half. At texture
           positions across the range both show, the left half's and the
           right half's pixels there (linear between column centres) add
           up to 255.
What was seen is printed; the exit status says whether it matched.
The rgb file holds 8-bit RGB rows from the top (ImageMagick's rgb: format).
"""
import sys

case, window = sys.argv[1], open(sys.argv[2], "rb").read()
width, height, tolerance = (int(a) for a in sys.argv[3:6])
strip = float(sys.argv[6]) if len(sys.argv) > 6 else 0.05
overlap = float(sys.argv[7]) if len(sys.argv) > 7 else 0.1


def grey(x):
    """The brightest channel of column x of the middle row."""
    i = ((height // 2) * width + x) * 3
    return max(window[i:i + 3] or [999])


def column(fx):
    """The column at fraction fx and the fraction of its centre."""
    x = int(fx * width)
    return x, (x + 0.5) / width


def grey_at(fx):
    """The middle row at fraction fx, linear between column centres."""
    p = min(max(fx * width - 0.5, 0.0), width - 1.0)
    x = min(int(p), width - 2)
    return grey(x) * (1 - (p - x)) + grey(x + 1) * (p - x)


fractions = (0.15, 0.3, 0.5, 0.7, 0.85)
checks = []
if case == "blended":
    checks += [(fx, grey(column(fx)[0]), 255) for fx in (0.1, 0.3, 0.7, 0.9)]
    for f in fractions:
        left, left_at = column(0.5 - strip + strip * f)
        right, right_at = column(0.5 + strip * f)
        want_left = 255 * (1 - (left_at - (0.5 - strip)) / strip)
        want_right = 255 * (right_at - 0.5) / strip
        checks += [(left_at, grey(left), want_left), (right_at, grey(right), want_right),
                   (f, grey(left) + grey(right), want_left + want_right)]
elif case == "summed":
    shown = 0.5 + overlap / 2
    for f in (0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9):
        u = 1 - shown + f * overlap
        left, right = grey_at(u / shown * 0.5), grey_at(0.5 + (u - (1 - shown)) / shown * 0.5)
        checks.append((u, round(left + right), 255))
else:
    outside = (0.1, 0.3, 0.5 - strip - 0.03, 0.5 + strip + 0.03, 0.7, 0.9)
    checks += [(fx, grey(column(fx)[0]), 38) for fx in outside]
    checks += [(fx, grey(column(fx)[0]), 0) for fx in (0.5 - strip + 2 * strip * f for f in fractions)]
ok = True
for fx, got, want in checks:
    print(f"{fx:.3f}: {got} want {want:.0f}", end="; ")
    ok = ok and abs(got - want) <= tolerance
sys.exit(0 if ok else 1)
